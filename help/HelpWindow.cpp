#include "help/HelpWindow.h"

#include "help/Content.h"
#include "platform/Console.h"
#include "platform/Fonts.h"
#include "platform/Modes.h"
#include "platform/SingleInstance.h"
#include "platform/StartupProbe.h"
#include "platform/Translations.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QImage>
#include <QImageReader>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <vector>

namespace help {

namespace {

// The pictures are Qt's own formats, told by their names: left to guess, the
// reader loads every image plugin to ask which one reads it. Safe in any thread.
QImage decodePicture(const QByteArray& data, const QUrl& url)
{
    QBuffer bytes;
    bytes.setData(data);
    QImageReader reader(&bytes, QFileInfo(url.path()).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// One picture read out of the help and decoded on a thread of its own, so that
// the window is built meanwhile. The help's files are read on the window's
// thread only: the engine's database connection belongs to it.
struct PictureInAdvance {
    QUrl url;
    std::future<QImage> image;

    PictureInAdvance(QHelpEngine* engine, const QUrl& picture)
        : url(picture), image(std::async(std::launch::async, decodePicture, engine->fileData(picture), picture))
    {
    }
};

// Pages and pictures come out of the compressed help, not the file system.
// A click on a button of the window's picture opens that button's group.
class Browser : public QTextBrowser {
public:
    Browser(QHelpEngine* engine, std::unique_ptr<PictureInAdvance> firstPicture, QWidget* parent)
        : QTextBrowser(parent), m_engine(engine), m_firstPicture(std::move(firstPicture))
    {
        viewport()->setMouseTracking(true);
    }

    QVariant loadResource(int type, const QUrl& name) override
    {
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        if (url.scheme() != QLatin1String("qthelp"))
            return QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::ImageResource)
            return m_engine->fileData(url);
        // Decoded here rather than by the document, which would guess the format.
        if (m_firstPicture && m_firstPicture->url == url) {
            const std::unique_ptr<PictureInAdvance> first = std::move(m_firstPicture);
            return QPixmap::fromImage(first->image.get());
        }
        return QPixmap::fromImage(decodePicture(m_engine->fileData(url), url));
    }

    // The window's picture on this page, in viewport pixels; empty when the page has none.
    QRect pictureRect() const
    {
        const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.isImageFormat() || format.toImageFormat().name() != windowPicture())
                    continue;
                const QSize size = pictureSize();
                const int at = it.fragment().position() - block.position();
                const QTextLine line = block.layout()->lineForTextPosition(at);
                const QPointF origin = document()->documentLayout()->blockBoundingRect(block).topLeft();
                const QPointF topLeft = origin + QPointF(line.cursorToX(at), line.y() + line.ascent() - size.height());
                return QRect(topLeft.toPoint() - scrolled, size);
            }
        return {};
    }

private:
    // The picture as the page shows it: decoded once by the page's layout, not at every mouse move.
    QSize pictureSize() const
    {
        return document()->resource(QTextDocument::ImageResource, QUrl(windowPicture())).value<QPixmap>().size();
    }

    // "x y width height page" per button, written by the generator beside the
    // picture; read once, not at every mouse move.
    const std::vector<std::pair<QRect, QUrl>>& buttonMap() const
    {
        const QUrl url = source().resolved(windowMap());
        if (url != m_mapUrl) {
            m_map.clear();
            for (const QString& row : QString::fromUtf8(m_engine->fileData(url)).split(u'\n', Qt::SkipEmptyParts)) {
                const QStringList f = row.split(u' ');
                if (f.size() == 5)
                    m_map.emplace_back(QRect(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt()), QUrl(f[4]));
            }
            m_mapUrl = url;
        }
        return m_map;
    }

    QUrl groupAt(QPoint viewportPos) const
    {
        const QRect picture = pictureRect();
        if (!picture.contains(viewportPos))
            return {};
        const QPoint at = viewportPos - picture.topLeft();
        for (const auto& [area, group] : buttonMap())
            if (area.contains(at))
                return source().resolved(group);
        return {};
    }

    // Over a button of the picture the cursor says it can be clicked, and
    // says so no longer once it leaves: the picture is not a link, so the
    // browser would leave the hand in place.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        QTextBrowser::mouseMoveEvent(event);
        const QPoint at = event->position().toPoint();
        if (groupAt(at).isValid())
            viewport()->setCursor(Qt::PointingHandCursor);
        else if (anchorAt(at).isEmpty())
            viewport()->setCursor(Qt::ArrowCursor);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && !textCursor().hasSelection())
            if (const QUrl group = groupAt(event->position().toPoint()); group.isValid()) {
                setSource(group);
                return;
            }
        QTextBrowser::mouseReleaseEvent(event);
    }

    QHelpEngine* m_engine;
    std::unique_ptr<PictureInAdvance> m_firstPicture; // until the first page asks for it
    mutable QUrl m_mapUrl;
    mutable std::vector<std::pair<QRect, QUrl>> m_map;
};

// Operators type 往療 or ｋｍ in whichever width their input method gives.
QString fold(const QString& text)
{
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

// A box above a list, built when the operator first opens its tab: the first
// page needs neither the index nor the search, and the index's list lays out
// every keyword as soon as the engine has read them.
class LazyPanel : public QWidget {
public:
    using Build = std::function<std::pair<QLineEdit*, QWidget*>()>;
    explicit LazyPanel(Build build) : m_build(std::move(build)) {}

    void build()
    {
        if (!m_build)
            return;
        const auto [box, list] = std::exchange(m_build, nullptr)();
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(box);
        layout->addWidget(list);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        build();
        QWidget::showEvent(event);
    }

private:
    Build m_build;
};

} // namespace

HelpWindow::HelpWindow(const Guide& guide, const QString& collectionFile, QWidget* parent)
    : QMainWindow(parent), m_guide(guide), m_engine(new QHelpEngine(collectionFile, this))
{
    setWindowTitle(QStringLiteral("ヘルプ - %1").arg(QString::fromUtf8(guide.windowTitle)));
    // The collection may sit in a read-only installation folder.
    m_engine->setReadOnly(true);
    m_engine->setupData();

    // The overview's picture of the window is the slowest part of the first page.
    const QUrl overview(guide.pageUrl(QStringLiteral("index.html")));
    m_browser = new Browser(
        m_engine, std::make_unique<PictureInAdvance>(m_engine, overview.resolved(QUrl(windowPicture()))), this);
    m_browser->setOpenLinks(true);

    m_tabs = new QTabWidget;
    QHelpContentWidget* contents = m_engine->contentWidget();
    m_tabs->addTab(contents, QStringLiteral("目次"));
    connect(contents, &QHelpContentWidget::linkActivated, this, &HelpWindow::open);
    // Twenty pages: the whole tree fits, and a closed one hides the button groups.
    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, contents, &QTreeView::expandAll);
    connect(m_browser, &QTextBrowser::sourceChanged, contents, [contents](const QUrl& url) {
        if (const QModelIndex at = contents->indexOf(url); at.isValid())
            contents->setCurrentIndex(at);
    });

    m_tabs->addTab(new LazyPanel([this] {
                       auto* indexBox = new QLineEdit;
                       indexBox->setPlaceholderText(QStringLiteral("探す言葉"));
                       QHelpIndexWidget* index = m_engine->indexWidget();
                       connect(indexBox, &QLineEdit::textChanged, index,
                               [index](const QString& text) { index->filterIndices(text); });
                       connect(indexBox, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
                       connect(index, &QHelpIndexWidget::documentActivated, this,
                               [this](const QHelpLink& link, const QString&) { open(link.url); });
                       connect(index, &QHelpIndexWidget::documentsActivated, this,
                               [this](const QList<QHelpLink>& links, const QString&) {
                                   if (!links.isEmpty())
                                       open(links.front().url);
                               });
                       return std::pair<QLineEdit*, QWidget*>(indexBox, index);
                   }),
                   QStringLiteral("索引"));

    m_tabs->addTab(new LazyPanel([this] {
                       m_searchBox = new QLineEdit;
                       m_searchBox->setPlaceholderText(QStringLiteral("例: 長期、往療"));
                       m_results = new QListWidget;
                       connect(m_searchBox, &QLineEdit::returnPressed, this, &HelpWindow::runSearch);
                       connect(m_results, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
                           open(item->data(Qt::UserRole).toUrl());
                           m_browser->find(m_searchBox->text().trimmed());
                       });
                       connect(m_results, &QListWidget::itemClicked, m_results, &QListWidget::itemActivated);
                       return std::pair<QLineEdit*, QWidget*>(m_searchBox, m_results);
                   }),
                   QStringLiteral("検索"));

    auto* splitter = new QSplitter;
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    // Wide enough for the window's picture beside the contents, where the screen allows.
    const QSize wanted(1220, 800);
    const QSize room = screen() ? screen()->availableGeometry().size() * 0.95 : wanted;
    splitter->setSizes({250, wanted.width() - 250});
    setCentralWidget(splitter);
    resize(wanted.boundedTo(room));

    // Ctrl+W spelled out: the standard Close key is Ctrl+F4 on some desktops.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    open(overview);
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::open(const QUrl& page)
{
    m_browser->setSource(page);
}

QUrl HelpWindow::currentPage() const
{
    return m_browser->source();
}

QRect HelpWindow::pictureRect() const
{
    return static_cast<const Browser*>(m_browser)->pictureRect();
}

const std::vector<HelpWindow::Text>& HelpWindow::texts()
{
    if (!m_texts.empty())
        return m_texts;
    static const QRegularExpression titleTag(QStringLiteral("<title>(.*)</title>"));
    for (const QUrl& url : m_engine->files(m_guide.nameSpace(), QString(), QStringLiteral("html"))) {
        const QString html = QString::fromUtf8(m_engine->fileData(url));
        const QString title = QTextDocumentFragment::fromHtml(titleTag.match(html).captured(1)).toPlainText();
        m_texts.push_back({url, title, fold(QTextDocumentFragment::fromHtml(html).toPlainText())});
    }
    return m_texts;
}

QList<HelpWindow::Hit> HelpWindow::search(const QString& term)
{
    const QString wanted = fold(term.trimmed());
    QList<Hit> inTitle, inText;
    if (wanted.isEmpty())
        return {};
    for (const Text& t : texts()) {
        if (fold(t.title).contains(wanted))
            inTitle.push_back({t.page, t.title});
        else if (t.folded.contains(wanted))
            inText.push_back({t.page, t.title});
    }
    return inTitle + inText;
}

void HelpWindow::runSearch()
{
    m_results->clear();
    const QList<Hit> hits = search(m_searchBox->text());
    for (const Hit& hit : hits) {
        auto* item = new QListWidgetItem(hit.title, m_results);
        item->setData(Qt::UserRole, hit.page);
    }
    if (hits.isEmpty())
        new QListWidgetItem(QStringLiteral("見つかりませんでした"), m_results);
}

QString collectionFile(const Guide& guide, const QString& programFolder)
{
    const QString name = QLatin1String(guide.program) + QStringLiteral(".qhc");
    const QDir here(programFolder);
    for (const QString& candidate :
         {here.filePath(name), here.filePath(QStringLiteral("../../share/harunire/help/") + name)})
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    return {};
}

int runGuide(int argc, char** argv, fees::Window which, const std::function<void()>& onRaised)
{
    const Guide& guide = help::guide(which);
    const QString program = QLatin1String(guide.program);
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--version") {
            platform::write(platform::versionText(program), stdout);
            return 0;
        }
        const QString usage = QStringLiteral("使い方: %1\n\n「%2」の画面のヘルプを開きます。すでに開いているときは、"
                                             "そのヘルプを前に出します。\n")
                                  .arg(program, QString::fromUtf8(guide.windowTitle));
        if (arg == "--help" || arg == "-h") {
            platform::write(usage, stdout);
            return 0;
        }
        platform::write(QStringLiteral("知らない引数です: %1\n").arg(QString::fromLocal8Bit(arg)) + usage, stderr);
        return 2;
    }

    QApplication app(argc, argv);
    // A lock of its own: the help runs beside the window that started it.
    platform::SingleInstance instance(program, nullptr, program);
    if (!instance.acquire())
        return 0;
    QCoreApplication::setApplicationName(QStringLiteral("ヘルプ"));
    platform::installFonts();
    platform::installQtTranslations();
    // The pages are set in the windows' Gothic face; the rest of the help in the
    // same face means one font file to load at start, not a Latin one as well.
    QFont face = QApplication::font();
    face.setFamily(QStringLiteral("IPAPGothic"));
    QApplication::setFont(face);

    const QString collection = collectionFile(guide, QCoreApplication::applicationDirPath());
    if (collection.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral("ヘルプ"),
                              QStringLiteral("ヘルプのファイル %1.qhc が見つかりません。"
                                             "インストールをやり直すか、管理者に連絡してください。")
                                  .arg(program));
        return 1;
    }
    HelpWindow window(guide, collection);
    platform::installStartupProbe(&window);
    if (onRaised)
        QObject::connect(&instance, &platform::SingleInstance::raised, &window, onRaised);
    window.show();
    instance.listen(&window);
    return app.exec();
}

} // namespace help
