// The help programs kikyoguide and ayameguide: the compiled help as the build
// made it, read by the real help window; the real programs started by the
// windows' "ヘルプ"; the links harunire-initdb puts into the data root.
#include "QtApp.h"
#include "TempDatabase.h"
#include "TestHelpers.h"

#include "fees/Catalog.h"
#include "help/Content.h"
#include "help/HelpWindow.h"
#include "multisite/Unit1.h"
#include "platform/Help.h"
#include "platform/SingleInstance.h"
#include "sprainentry/sakusei.h"
#include "tables/Schema.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpLink>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

using fees::Window;

QString builtCollection(const help::Guide& guide)
{
    return inBuild("/help/") + QLatin1String(guide.program) + QStringLiteral(".qhc");
}

std::unique_ptr<QWidget> makeWindow(Window window, const QString& folder)
{
    if (window == Window::Multisite)
        return std::make_unique<TForm1>(folder);
    return std::make_unique<TForm6>(folder);
}

// The help window on the collection the build compiled.
class HelpWindowTest : public testing::TestWithParam<Window> {
protected:
    HelpWindowTest() { qtApp(); }
    const help::Guide& guide() const { return help::guide(GetParam()); }
    help::HelpWindow& window()
    {
        if (!m_window) {
            const QString file = builtCollection(guide());
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
            m_window = std::make_unique<help::HelpWindow>(guide(), file);
        }
        return *m_window;
    }
    QString page(const QString& file) { return QString::fromUtf8(window().engine()->fileData(guide().pageUrl(file))); }

    // Where the centre of `button` of `form` shows in the help's viewport,
    // scrolled into view: the test screen is smaller than the picture.
    QPoint showInPicture(const QWidget* form, const QWidget* button)
    {
        QWidget* viewport = window().browser()->viewport();
        const QPoint inPicture = button->mapTo(form, button->rect().center());
        const QPoint at = window().pictureRect().topLeft() + inPicture;
        QScrollBar* down = window().browser()->verticalScrollBar();
        QScrollBar* across = window().browser()->horizontalScrollBar();
        down->setValue(down->value() + at.y() - viewport->height() / 2);
        across->setValue(across->value() + at.x() - viewport->width() / 2);
        return window().pictureRect().topLeft() + inPicture;
    }

private:
    std::unique_ptr<help::HelpWindow> m_window;
};

INSTANTIATE_TEST_SUITE_P(BothHelps, HelpWindowTest, testing::Values(Window::Multisite, Window::Sprainentry),
                         [](const auto& info) { return std::string(help::guide(info.param).program); });

TEST_P(HelpWindowTest, OpensOnTheOverviewOfItsWindow)
{
    window().show();
    EXPECT_EQ(window().currentPage(), QUrl(guide().pageUrl(QStringLiteral("index.html"))));
    const QString shown = window().browser()->toPlainText();
    EXPECT_TRUE(shown.contains(QString::fromUtf8(guide().windowTitle) + QStringLiteral("の使い方")))
        << shown.left(200).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("ランダム"))) << "the overview says the rate is drawn at random";
    // The overview's picture is loaded from the compiled help, not from a file next to it.
    EXPECT_FALSE(
        window().browser()->document()->resource(QTextDocument::ImageResource, QUrl(help::windowPicture())).isNull());
}

// Every group of the engine's tables, every button of it and every rule has
// its place in the help: a family the help does not explain fails here.
TEST_P(HelpWindowTest, EveryButtonGroupOfTheEngineHasItsSection)
{
    const QString overview = page(QStringLiteral("index.html"));
    const std::vector<fees::ButtonGroup> groups = fees::buttonGroups(GetParam());
    ASSERT_FALSE(groups.empty());
    for (const fees::ButtonGroup& group : groups) {
        const QString file = help::groupPage(group);
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(overview.contains(QStringLiteral("href=\"%1\"").arg(file))) << "the overview leads to it";
        const QString text = page(file);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(text.contains(QString::fromUtf8(group.title).toHtmlEscaped()));
        EXPECT_FALSE(window().engine()->fileData(guide().pageUrl(help::groupPicture(group))).isEmpty());
        for (const fees::ButtonRule& rule : group.rules) {
            EXPECT_TRUE(text.contains(QStringLiteral("id=\"%1\"").arg(QLatin1String(rule.button)))) << rule.button;
            EXPECT_TRUE(text.contains(QStringLiteral("「%1」").arg(QString::fromUtf8(rule.caption).toHtmlEscaped())))
                << rule.caption;
            for (const auto* lines : {&rule.charges, &rule.withdraws, &rule.conditions})
                for (const char* line : *lines)
                    EXPECT_TRUE(text.contains(QString::fromUtf8(line).toHtmlEscaped())) << line;
            EXPECT_FALSE(window().engine()->documentsForKeyword(QString::fromUtf8(rule.caption)).isEmpty())
                << "the index lists " << rule.caption;
        }
    }
}

TEST_P(HelpWindowTest, ThePriceListPageNamesEveryPriceField)
{
    const QString text = page(QStringLiteral("prices.html"));
    for (const tables::FieldDef& field : tables::schema::priceListFields())
        EXPECT_TRUE(text.contains(QStringLiteral("<td>%1</td>").arg(field.qname()))) << field.name;
}

// The button whose captions hold `word`: where a search for it must lead.
QString groupWithCaption(Window window, const QString& word)
{
    for (const fees::ButtonGroup& group : fees::buttonGroups(window))
        for (const fees::ButtonRule& rule : group.rules)
            if (QString::fromUtf8(rule.caption).contains(word))
                return help::groupPage(group);
    return {};
}

TEST_P(HelpWindowTest, SearchFindsATermInItsSection)
{
    struct Case {
        QString term;
        QString expected; // page file
    };
    const std::vector<Case> cases{
        {QStringLiteral("長期"), groupWithCaption(GetParam(), QStringLiteral("長期"))},
        {QStringLiteral("往療"), groupWithCaption(GetParam(), QStringLiteral("往療"))},
        {QStringLiteral("強制編集"), QStringLiteral("edit.html")},
        {QStringLiteral("使用中"), QStringLiteral("errors.html")},
        {QStringLiteral("tables.sqlite3"), QStringLiteral("data.html")},
        // Half-width letters find the full-width ones of the price-list fields.
        {QStringLiteral("往療料2km以内"), QStringLiteral("prices.html")},
        {QStringLiteral("ＨＡＲＵＮＩＲＥ_ROOT"), QStringLiteral("data.html")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term.toStdString());
        ASSERT_FALSE(c.expected.isEmpty()) << "no button of the window carries the word";
        QStringList found;
        for (const help::HelpWindow::Hit& hit : window().search(c.term))
            found << hit.page.fileName();
        EXPECT_TRUE(found.contains(c.expected)) << found.join(u' ').toStdString();
    }
    EXPECT_TRUE(window().search(QStringLiteral("存在しない言葉ですよ")).isEmpty());
}

// The index and search tabs are built when first opened; typed into then,
// they lead to the page that explains the word.
TEST_P(HelpWindowTest, TheIndexAndSearchTabsFindAWordTheFirstTimeTheyAreOpened)
{
    const QString expected = groupWithCaption(GetParam(), QStringLiteral("長期"));
    ASSERT_FALSE(expected.isEmpty());
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    struct Case {
        QString tab;
        std::function<void(QWidget* page)> pick; // after the word was typed and Enter pressed
    };
    const std::vector<Case> cases{
        {QStringLiteral("索引"), [](QWidget*) {}},
        {QStringLiteral("検索"),
         [](QWidget* page) {
             auto* results = page->findChild<QListWidget*>();
             ASSERT_NE(results, nullptr);
             ASSERT_GT(results->count(), 0);
             results->itemActivated(results->item(0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab.toStdString());
        window().open(QUrl(guide().pageUrl(QStringLiteral("index.html"))));
        QTabWidget* tabs = window().sidebar();
        int at = 0;
        while (at < tabs->count() && tabs->tabText(at) != c.tab)
            ++at;
        ASSERT_LT(at, tabs->count());
        tabs->setCurrentIndex(at);
        QWidget* page = tabs->widget(at);
        auto* box = page->findChild<QLineEdit*>();
        ASSERT_NE(box, nullptr) << "built when opened";
        // The engine reads the index on a thread of its own.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return !window().engine()->indexModel()->isCreatingIndex()
                   && window().engine()->indexModel()->rowCount() > 0;
        }));
        QInputMethodEvent typed; // as the input method hands over kanji
        typed.setCommitString(QStringLiteral("長期"));
        QApplication::sendEvent(box, &typed);
        QTest::keyClick(box, Qt::Key_Return);
        c.pick(page);
        EXPECT_EQ(window().currentPage().fileName(), expected);
    }
}

TEST_P(HelpWindowTest, EscapeAndCtrlWCloseTheHelp)
{
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(key.toString().toStdString());
        window().show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
        QTest::keySequence(&window(), key);
        EXPECT_FALSE(window().isVisible());
    }
}

TEST_P(HelpWindowTest, ThePictureIsTheWindowAtItsOwnSize)
{
    TempDatabase db;
    const std::unique_ptr<QWidget> form = makeWindow(GetParam(), db.folder());
    const QImage picture = QImage::fromData(window().engine()->fileData(guide().pageUrl(help::windowPicture())));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), form->size());
}

// The browser decodes the pictures itself, by the format their names tell:
// every picture of every page must come out whole.
TEST_P(HelpWindowTest, EveryPageShowsItsPictureAtItsStoredSize)
{
    std::vector<std::pair<QString, QString>> shown{{QStringLiteral("index.html"), help::windowPicture()}};
    for (const fees::ButtonGroup& group : fees::buttonGroups(GetParam()))
        shown.emplace_back(help::groupPage(group), help::groupPicture(group));
    for (const auto& [page, picture] : shown) {
        SCOPED_TRACE(page.toStdString());
        window().open(QUrl(guide().pageUrl(page)));
        const QImage stored = QImage::fromData(window().engine()->fileData(guide().pageUrl(picture)));
        ASSERT_FALSE(stored.isNull());
        const QVariant resource = window().browser()->document()->resource(QTextDocument::ImageResource, QUrl(picture));
        const QPixmap inPage = resource.value<QPixmap>();
        ASSERT_FALSE(inPage.isNull());
        EXPECT_EQ(inPage.size(), stored.size());
        EXPECT_EQ(inPage.toImage().pixel(inPage.width() / 2, inPage.height() / 2),
                  stored.pixel(stored.width() / 2, stored.height() / 2));
    }
}

// A click on any button of the window's picture opens the page of that button's group.
TEST_P(HelpWindowTest, AClickOnTheWindowsPictureOpensTheButtonsGroup)
{
    TempDatabase db;
    const std::unique_ptr<QWidget> form = makeWindow(GetParam(), db.folder());
    form->show(); // laid out as the picture was taken
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    QWidget* viewport = window().browser()->viewport();
    const QUrl overview(guide().pageUrl(QStringLiteral("index.html")));
    for (const fees::ButtonGroup& group : fees::buttonGroups(GetParam()))
        for (const fees::ButtonRule& rule : {group.rules.front(), group.rules.back()}) {
            SCOPED_TRACE(rule.button);
            window().open(overview);
            const auto* button = form->findChild<QWidget*>(QLatin1String(rule.button));
            ASSERT_NE(button, nullptr);
            const QPoint at = showInPicture(form.get(), button);
            ASSERT_TRUE(viewport->rect().contains(at));
            QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
            EXPECT_EQ(window().currentPage().fileName(), help::groupPage(group));
        }
    window().open(overview);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, window().pictureRect().topLeft() + QPoint(2, 2));
    EXPECT_EQ(window().currentPage(), overview) << "the window's corner is no button";
}

// The hand over a button of the picture goes again when the mouse leaves it.
TEST_P(HelpWindowTest, TheHandOverThePicturesButtonsGoesWhenTheMouseLeavesThem)
{
    TempDatabase db;
    const std::unique_ptr<QWidget> form = makeWindow(GetParam(), db.folder());
    form->show(); // laid out as the picture was taken
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    QWidget* viewport = window().browser()->viewport();
    const auto moveTo = [viewport](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        return viewport->cursor().shape();
    };
    const auto* button =
        form->findChild<QWidget*>(QLatin1String(fees::buttonGroups(GetParam()).front().rules.front().button));
    ASSERT_NE(button, nullptr);
    const QPoint onButton = showInPicture(form.get(), button);
    ASSERT_TRUE(viewport->rect().contains(onButton));
    EXPECT_EQ(moveTo(onButton), Qt::PointingHandCursor);
    EXPECT_EQ(moveTo(window().pictureRect().topLeft() + QPoint(2, 2)), Qt::ArrowCursor);
}

TEST(OnsetNotes, EveryNoteOfTheWindowIsInTheHelpByteForByte)
{
    qtApp();
    const help::Guide& guide = help::guide(Window::Sprainentry);
    help::HelpWindow window(guide, builtCollection(guide));
    const QString text = QString::fromUtf8(window.engine()->fileData(guide.pageUrl(QStringLiteral("onset.html"))));
    ASSERT_FALSE(fees::onsetChecks().empty());
    for (const fees::OnsetCheck& check : fees::onsetChecks()) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(check.note).toHtmlEscaped())) << check.note;
        EXPECT_TRUE(text.contains(QString::fromUtf8(check.condition).toHtmlEscaped())) << check.condition;
    }
}

// F1 in a window does what its "ヘルプ" button does.
TEST(HelpKey, F1InEitherWindowStartsItsHelp)
{
    qtApp();
    TempDatabase db;
    qputenv("HARUNIRE_ROOT", db.root().toUtf8());
    for (Window w : {Window::Multisite, Window::Sprainentry}) {
        const help::Guide& guide = help::guide(w);
        SCOPED_TRACE(guide.program);
        QStringList started;
        const platform::HelpLauncher previous =
            platform::setHelpLauncher([&](const QString& path) { started << path; });
        const std::unique_ptr<QWidget> form = makeWindow(w, db.folder());
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_F1);
        form->findChild<QAbstractButton*>(QLatin1String(guide.helpButton()))->click();
        platform::setHelpLauncher(previous);
        const QString expected = QDir(db.root()).filePath(QLatin1String(guide.program));
        EXPECT_EQ(started, (QStringList{expected, expected})) << "the key and the button start the same program";
    }
    qunsetenv("HARUNIRE_ROOT");
}

// harunire-initdb as the README runs it, on a data root of its own.
class HelpLinks : public testing::Test {
protected:
    int runInitDb()
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HARUNIRE_ROOT"), root.path());
        p.setProcessEnvironment(env);
        p.start(inBuild("/tools/harunire-initdb"), {});
        p.waitForFinished();
        return p.exitCode();
    }
    QString at(const char* name) const { return root.filePath(QLatin1String(name)); }
    static QString built(const char* name)
    {
        return QFileInfo(inBuild("/help/") + QLatin1String(name)).canonicalFilePath();
    }

    QTemporaryDir root;
};

TEST_F(HelpLinks, AbsentProgramsAreLinkedToTheBuiltOnes)
{
    ASSERT_EQ(runInitDb(), 0);
    for (const char* name : tools::helpPrograms) {
        EXPECT_TRUE(QFileInfo(at(name)).isSymLink()) << name;
        EXPECT_EQ(QFileInfo(at(name)).canonicalFilePath(), built(name)) << name;
    }
    ASSERT_EQ(runInitDb(), 0) << "a second run finds them in place";
    EXPECT_EQ(QFileInfo(at("kikyoguide")).canonicalFilePath(), built("kikyoguide"));
}

TEST_F(HelpLinks, WhatAClinicPutThereIsNeverReplaced)
{
    // kikyoguide: a clinic's own program; ayameguide: the clinic's link to a program elsewhere, gone for now.
    QFile own(at("kikyoguide"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("#!/bin/sh\nexec our-own-help\n");
    own.close();
    ASSERT_TRUE(QFile::link(QStringLiteral("/opt/clinic/manual-viewer"), at("ayameguide")));

    ASSERT_EQ(runInitDb(), 0);
    QFile again(at("kikyoguide"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), "#!/bin/sh\nexec our-own-help\n");
    EXPECT_FALSE(QFileInfo(at("kikyoguide")).isSymLink());
    EXPECT_EQ(QFileInfo(at("ayameguide")).symLinkTarget(), QStringLiteral("/opt/clinic/manual-viewer"));
}

TEST_F(HelpLinks, ALinkOfOursToAMovedBuildIsRenewed)
{
    ASSERT_TRUE(QFile::link(QStringLiteral("/old/build/help/ayameguide"), at("ayameguide")));
    ASSERT_EQ(runInitDb(), 0);
    EXPECT_EQ(QFileInfo(at("ayameguide")).canonicalFilePath(), built("ayameguide"));
}

// The window's "ヘルプ" as the operator presses it: the real help program,
// through the link harunire-initdb made, in a session of its own.
class HelpButton : public HelpLinks {
protected:
    HelpButton()
    {
        qtApp();
        qputenv("HARUNIRE_ROOT", root.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        qputenv("HARUNIRE_RAISE_LOG", raiseLog().toUtf8());
    }
    ~HelpButton() override
    {
        stopHelpsOfThisRoot();
        qunsetenv("HARUNIRE_ROOT");
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("HARUNIRE_RAISE_LOG");
    }
    QString raiseLog() const { return runtime.filePath(QStringLiteral("raises")); }
    // The links point at the test build of the help, which logs its raises:
    // the installed help programs have no such hook.
    void useRaiseLoggingGuide()
    {
        for (const char* name : tools::helpPrograms) {
            QFile::remove(at(name));
            ASSERT_TRUE(QFile::link(built("prog_raise_logging_guide"), at(name))) << name;
        }
    }
    static bool waitFor(const std::function<bool()>& ready)
    {
        QDeadlineTimer deadline(15000);
        while (!ready() && !deadline.hasExpired())
            QThread::msleep(50);
        return ready();
    }
    QByteArray raises() const
    {
        QFile f(raiseLog());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The help runs detached; its environment names our temporary root, and nothing else's does.
    QList<int> helpsOfThisRoot() const
    {
        QList<int> pids;
        const QByteArray mark = "HARUNIRE_ROOT=" + QFile::encodeName(root.path()) + '\0';
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const int pid = entry.toInt(&number);
            QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
            if (number && pid != ::getpid() && environ.open(QIODevice::ReadOnly)
                && (environ.readAll() + '\0').contains(mark))
                pids << pid;
        }
        return pids;
    }
    void stopHelpsOfThisRoot() const
    {
        for (int pid : helpsOfThisRoot())
            ::kill(pid, SIGTERM);
    }

    QTemporaryDir runtime;
};

// What an installed program reads from its environment is the data root and
// the desktop's own variables; a test's hook is not among them.
TEST(HelpProgramsAsInstalled, ReadNoTestHookFromTheEnvironment)
{
    for (const char* program : tools::helpPrograms) {
        QFile binary(inBuild("/help/") + QLatin1String(program));
        ASSERT_TRUE(binary.open(QIODevice::ReadOnly)) << program;
        EXPECT_FALSE(binary.readAll().contains("HARUNIRE_RAISE_LOG")) << program;
    }
}

TEST_F(HelpButton, StartsTheRealHelpAndASecondPressRaisesIt)
{
    ASSERT_EQ(runInitDb(), 0);
    useRaiseLoggingGuide();
    // As in a real session, the window holds the lock the two windows share;
    // the help must start beside it all the same.
    platform::SingleInstance windowLock(QStringLiteral("TForm1"));
    ASSERT_TRUE(windowLock.acquire());
    for (Window w : {Window::Multisite, Window::Sprainentry}) {
        const help::Guide& guide = help::guide(w);
        SCOPED_TRACE(guide.program);
        QFile::remove(raiseLog());
        TempDatabase db;
        const std::unique_ptr<QWidget> form = makeWindow(w, db.folder());
        auto* button = form->findChild<QAbstractButton*>(QLatin1String(guide.helpButton()));
        ASSERT_NE(button, nullptr);

        button->click();
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(instanceSocket(runtime.path(), guide.program)); }))
            << "the help program started and is serving its window";
        EXPECT_EQ(helpsOfThisRoot().size(), 1);

        button->click();
        ASSERT_TRUE(waitFor([&] { return raises() == "raised\n"; })) << "the open help came to the front";
        // The second start has ended once it was answered; give it a moment to be gone.
        EXPECT_TRUE(waitFor([&] { return helpsOfThisRoot().size() == 1; })) << "no second help window";

        stopHelpsOfThisRoot();
        ASSERT_TRUE(waitFor([&] { return helpsOfThisRoot().isEmpty(); }));
    }
}

} // namespace

namespace {

TEST(HelpCommandLine, VersionHelpAndUnknownArguments)
{
    struct Case {
        const char* program;
        const char* argument;
        int exitCode;
        const char* says; // on standard output, or on standard error when the exit code is not 0
    };
    const Case cases[] = {
        {"kikyoguide", "--version", 0, "kikyoguide 1."},         {"ayameguide", "--version", 0, "ayameguide 1."},
        {"kikyoguide", "--help", 0, "使い方: kikyoguide"},       {"ayameguide", "-h", 0, "捻挫・打撲・挫傷入力"},
        {"kikyoguide", "--page", 2, "知らない引数です: --page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.argument);
        QProcess p;
        // No display: the command line is answered before one is needed.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        p.setProcessEnvironment(env);
        p.start(inBuild("/help/") + QLatin1String(c.program), {QString::fromLatin1(c.argument)});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), c.exitCode);
        const QByteArray said = c.exitCode == 0 ? p.readAllStandardOutput() : p.readAllStandardError();
        EXPECT_TRUE(QString::fromLocal8Bit(said).contains(QString::fromUtf8(c.says))) << said.toStdString();
    }
}

} // namespace
