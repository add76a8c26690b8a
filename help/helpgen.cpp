// Writes one help's pages, pictures and projects at build time:
//   helpgen kikyoguide|ayameguide OUTDIR
// OUTDIR receives <program>.qhcp and <program>-pages/ for qhelpgenerator.
// Runs on the offscreen platform: the pictures are the real windows.
#include "help/Content.h"
#include "help/Groups.h"
#include "help/Guide.h"
#include "help/Picture.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <exception>

namespace {

// QSaveFile commits only after a full write, so a failed or short write leaves any earlier file in
// place and throws instead.
void write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void save(const QImage& image, const QString& path)
{
    // A failed save throws, which main turns into exit code 1.
    if (!image.save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The arguments count the program itself, so 3 means a name and OUTDIR. An unknown name gets
    // the same usage error as a wrong count.
    const help::Guide* guide = args.size() == 3 ? help::guideByName(args[1]) : nullptr;
    if (!guide) {
        std::fputs("Usage: helpgen kikyoguide|ayameguide OUTDIR\n", stderr);
        return 2;
    }
    try {
        platform::installFonts();
        const QString program = QLatin1String(guide->program);
        const QDir out(args[2]);
        const QDir pagesDir(out.filePath(program + QStringLiteral("-pages")));
        // Pages of groups that no longer exist must not linger beside the new ones.
        QDir(pagesDir).removeRecursively();
        if (!QDir().mkpath(pagesDir.path()))
            throw std::runtime_error("cannot create " + pagesDir.path().toStdString());

        // Throws when the catalog names a button the window lacks, before any picture or page is
        // saved.
        const help::WindowPicture picture = help::renderWindow(guide->window);
        // Collects every non-page file the help project must list, starting with the whole-window
        // picture.
        QStringList files{help::windowPicture()};
        save(picture.image, pagesDir.filePath(help::windowPicture()));
        const auto& groups = help::groups(guide->window);
        QByteArray map;
        // Mark g belongs to group g, because renderWindow numbers marks in the same group order.
        // Each button adds one map line such as "10 20 80 24 group-visit.html".
        for (std::size_t g = 0; g < groups.size(); ++g) {
            files << help::groupPicture(groups[g]);
            save(help::groupDetail(picture, g), pagesDir.filePath(files.back()));
            for (const QRect& r : picture.marks[g].buttons)
                map += QStringLiteral("%1 %2 %3 %4 %5\n")
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height())
                           .arg(help::groupPage(groups[g]))
                           .toUtf8();
        }
        files << help::windowMap();
        write(pagesDir.filePath(files.back()), map);

        const std::vector<help::Page> pages = help::pages(*guide);
        for (const help::Page& page : pages)
            write(pagesDir.filePath(page.file), help::document(page).toUtf8());
        // The project comes last so it can list the pages and the files gathered above. The
        // collection project goes straight into OUTDIR, beside the pages folder.
        write(pagesDir.filePath(program + QStringLiteral(".qhp")), help::helpProject(*guide, pages, files).toUtf8());
        write(out.filePath(program + QStringLiteral(".qhcp")), help::collectionProject(*guide).toUtf8());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "helpgen: %s\n", e.what());
        return 1;
    }
}
