// The one home of the operations log's storage.
#include <easylogging++.h>

INITIALIZE_EASYLOGGINGPP
