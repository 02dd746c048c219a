// Writes the template database default.dat and the zip-code database zipcode.mdb into a folder.

#include "data/Errors.h"
#include "data/Schema.h"

#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessaro-mkdata <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    try {
        QDir().mkpath(folder);
        BuildTemplateFile(folder + QStringLiteral("/default.dat"));
        BuildZipCodeFile(folder + QStringLiteral("/zipcode.mdb"));
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
