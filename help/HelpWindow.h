#pragma once
#include "help/Guide.h"

#include <QList>
#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>

class QHelpEngine;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;

namespace help {

// The help window: the compiled collection read through QHelpEngine, with
// contents, index and search beside the page. Opens on the overview.
class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    HelpWindow(const Guide& guide, const QString& collectionFile, QWidget* parent = nullptr);
    ~HelpWindow() override;

    struct Hit {
        QUrl page;
        QString title;
    };
    // The pages whose text holds `term`, pages whose title holds it first.
    // Full- and half-width forms and letter case do not matter.
    QList<Hit> search(const QString& term);

    void open(const QUrl& page);
    QUrl currentPage() const;
    // Where the window's picture is shown, in the page view's viewport; empty when not on this page.
    QRect pictureRect() const;
    QTextBrowser* browser() const { return m_browser; }
    QHelpEngine* engine() const { return m_engine; }
    QTabWidget* sidebar() const { return m_tabs; }

private:
    struct Text {
        QUrl page;
        QString title;
        QString folded; // plain text, folded for matching
    };
    const std::vector<Text>& texts();
    void runSearch();

    const Guide& m_guide;
    QHelpEngine* m_engine;
    QTextBrowser* m_browser;
    QTabWidget* m_tabs;
    QLineEdit* m_searchBox = nullptr; // the search tab's, built when first opened
    QListWidget* m_results = nullptr;
    std::vector<Text> m_texts; // read at the first search, so start-up stays light
};

// The compiled collection of `guide`: next to the program in the build
// folder, else in the installation's share folder. Empty when neither exists.
QString collectionFile(const Guide& guide, const QString& programFolder);

// The whole life of a help program; returns its exit code. `onRaised` runs
// each time another start brings the window forward.
int runGuide(int argc, char** argv, fees::Window window, const std::function<void()>& onRaised = {});

} // namespace help
