// The one home of easylogging++'s storage: the operations log is written from the
// view library upwards, so its storage lives here.
#include <easylogging++.h>

INITIALIZE_EASYLOGGINGPP
