// partgen <tables folder>: writes every stand-in table of the part library.
#include <QGuiApplication>
#include <cstdio>

#include "gen.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: partgen <PartLibrary/tables folder> [family...]\n");
        return 2;
    }
    // Fonts need a GUI application; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    meshkernel::Mesh::set_verbose(false);
    // One writer passes through the generators below, so its table and byte counts add up over the
    // whole run.
    partgen::Writer w;
    w.dir = argv[1];
    // With only the folder given, argc is 2 and each family runs. Otherwise the match is exact and
    // case-sensitive: "partgen out teeth tads" runs just those two, and a misspelt name selects
    // nothing.
    auto wanted = [&](const char* family) {
        if (argc == 2) return true;
        for (int i = 2; i < argc; ++i)
            if (std::string(argv[i]) == family) return true;
        return false;
    };
    if (wanted("expander")) partgen::generateExpanders(w);
    if (wanted("parts")) partgen::generateTubesAndPlate(w);
    if (wanted("tray")) partgen::generateTrayBrackets(w);
    if (wanted("steproth")) partgen::generateStepRoth(w);
    if (wanted("distalizer")) partgen::generateDistalizer(w);
    if (wanted("teeth")) partgen::generateTeeth(w);
    if (wanted("tads")) partgen::generateTads(w);
    if (wanted("facemask")) partgen::generateFaceMask(w);
    if (wanted("glyphs")) partgen::generateGlyphs(w);
    if (wanted("melvo")) partgen::generateMelvo(w);
    // A failed check or write exits with status 1 through fail(), so these totals are not printed
    // after one.
    std::printf("%d tables, %zu bytes\n", w.tables, w.bytes);
    return 0;
}
