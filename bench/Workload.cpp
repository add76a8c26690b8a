#include "Workload.h"

#include "multisite/Unit1.h"
#include "sprainentry/sakusei.h"

#include "platform/Clock.h"
#include "platform/ErrorBox.h"
#include "platform/Help.h"
#include "platform/Programs.h"
#include "platform/RateDraw.h"

#include "fees/Rules.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace bench {

namespace {

// The measured families, each the engine's or the window's families that run
// one handler routine, in the order the tables below print them. A window
// takes a family's buttons from its wiring table, engine family by engine
// family as listed, each in the table's order, and leaves out a family none
// of its buttons belongs to.
struct Measured {
    const char* name;
    std::vector<fees::Family> families;
    std::optional<fees::Window> only = std::nullopt; // a family of that window alone
};
const std::vector<Measured>& measured()
{
    using F = fees::Family;
    static const std::vector<Measured> all{
        {"force edit", {F::Edit}},
        {"end edit", {F::EndEdit}},
        {"visit fees", {F::VisitFee}},
        {"injury grid", {F::Injury}},
        {"treatment fees", {F::Treatment}},
        {"aftercare toggles",
         {F::SprainAftercare, F::FractureAftercare, F::ColdCompress, F::WarmCompress, F::LongTermAftercare},
         fees::Window::Multisite},
        {"long-term aftercare", {F::LongTermAftercare}, fees::Window::Sprainentry},
        {"travel", {F::TravelBand, F::NightStorm}},
        {"surcharges", {F::TimeSurcharge, F::InformationFee}},
        {"splints", {F::MetalSplint}},
        {"calculation", {F::Calculation}},
        {"outside-insurance reset", {F::OutsideReset}},
        {"site resets", {F::SiteReset}},
        {"help", {F::Help}},
        {"full reset", {F::FullReset}},
        {"close", {F::Close}},
    };
    return all;
}

std::vector<Family> families(fees::Window window)
{
    std::vector<Family> out;
    for (const Measured& m : measured()) {
        if (m.only && *m.only != window)
            continue;
        Family family{m.name, {}};
        for (const fees::Family f : m.families)
            for (const fees::ButtonRow& row : fees::buttonRows(window))
                if (row.family == f)
                    family.buttons.push_back(QString::fromLatin1(row.name));
        if (!family.buttons.empty())
            out.push_back(std::move(family));
    }
    return out;
}

// One visit at the desk. A window leaves out the steps of a family it has
// no button of, so each presses only what it has, in this order.
const std::vector<Step>& visit()
{
    static const std::vector<Step> steps{
        {"force edit"},
        {nullptr, 1, Box::PatientId, "%1"},
        {nullptr, 1, Box::Kana, "ヤマダ"},
        {nullptr, 1, Box::Name, "山田 花子"},
        {"end edit"},
        {"visit fees"},
        {"injury grid", 3},
        {"treatment fees", 2},
        {"aftercare toggles", 3},
        {"long-term aftercare"},
        {"travel"},
        {"surcharges"},
        {"splints"},
        {nullptr, 1, Box::OutsideFee, "1500"},
        {"calculation"},
        {"outside-insurance reset"},
        {"site resets"},
        {"help"},
        {"full reset"},
        {"close"},
    };
    return steps;
}

Script script(fees::Window window, const char* program, std::array<const char*, std::size_t(Box::Count)> boxes)
{
    Script out{program, families(window), {}, boxes};
    for (const Step& step : visit()) {
        const auto named = [&](const Measured& m) { return QByteArray(m.name) == step.family; };
        if (step.family && std::none_of(measured().begin(), measured().end(), named)) {
            std::fprintf(stderr, "no family %s\n", step.family); // a misspelt step would go unmeasured
            std::exit(1);
        }
        const bool pressed = !step.family
                             || std::any_of(out.families.begin(), out.families.end(),
                                            [&](const Family& f) { return QByteArray(f.name) == step.family; });
        if (pressed)
            out.visit.push_back(step);
    }
    return out;
}

std::vector<QString> errors;

[[noreturn]] void scriptError(QWidget* window, const QString& what)
{
    std::fprintf(stderr, "%s: %s\n", window->metaObject()->className(), qPrintable(what));
    std::exit(1);
}

template <class T>
T* control(QWidget* window, const QString& name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        scriptError(window, QStringLiteral("no control ") + name);
    return found;
}

} // namespace

const std::vector<Script>& scripts()
{
    static const std::vector<Script> all{
        script(fees::Window::Multisite, platform::multisiteProgram.name, {"DBEdit1", "DBEdit2", "DBEdit3", "Edit6"}),
        script(fees::Window::Sprainentry, platform::sprainentryProgram.name,
               {"Editdd", "EditJi", "EditDBEdit", "Edit1"}),
    };
    return all;
}

void installSeams()
{
    platform::setErrorSink([](QWidget*, const QString& message) { errors.push_back(message); });
    platform::setHelpLauncher([](const QString&) {});
    platform::setClock([] { return QDate(2024, 6, 3); });
    platform::seedDraw(20240603);
}

const std::vector<QString>& errorsShown()
{
    return errors;
}

Driver::Driver(const Script& script, const QString& folder) : m_script(script)
{
    if (QByteArray(script.program) == "multisite")
        m_window = std::make_unique<TForm1>(folder);
    else
        m_window = std::make_unique<TForm6>(folder);
    for (const Family& family : script.families) {
        m_buttons.emplace_back();
        for (const QString& name : family.buttons)
            m_buttons.back().push_back(control<QPushButton>(m_window.get(), name));
    }
    // A button the script does not know would go unmeasured: say so.
    QStringList unpressed;
    for (const QPushButton* button : m_window->findChildren<QPushButton*>()) {
        bool known = false;
        for (const auto& row : m_buttons)
            known = known || std::find(row.begin(), row.end(), button) != row.end();
        if (!known)
            unpressed << button->objectName();
    }
    if (!unpressed.isEmpty())
        std::fprintf(stderr, "%s: no family presses %s\n", script.program, qPrintable(unpressed.join(u' ')));
    m_next.assign(script.families.size(), 0);
    for (const Step& step : script.visit) {
        int family = step.family ? 0 : -1;
        while (family >= 0 && QByteArray(script.families[family].name) != step.family)
            if (++family == int(script.families.size()))
                scriptError(m_window.get(), QStringLiteral("no family ") + QString::fromUtf8(step.family));
        m_stepFamily.push_back(family);
    }
    m_window->show();
    QApplication::processEvents();
}

Driver::~Driver() = default;

namespace {
// A key pressed and released on a box. Sent directly rather than through
// Qt's test library, which the memory child would otherwise carry and the
// programs do not.
void typeKey(QWidget* box, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(box, &release);
}
} // namespace

void Driver::runVisit(int visit, const Press& press)
{
    for (std::size_t s = 0; s < m_script.visit.size(); ++s) {
        const Step& step = m_script.visit[s];
        const int family = m_stepFamily[s];
        if (family < 0) {
            auto* box = control<QLineEdit>(m_window.get(), QString::fromLatin1(m_script.boxes[std::size_t(step.box)]));
            typeKey(box, Qt::Key_A, Qt::ControlModifier); // typing replaces what the box held
            const QString text = QString::fromUtf8(step.text).replace(QLatin1String("%1"), QString::number(visit));
            for (const QChar c : text)
                typeKey(box, Qt::Key_unknown, Qt::NoModifier, QString(c));
            // Typed text is on the screen before the operator reaches for the
            // next button: its repaint belongs to the typing, not to that press.
            QApplication::processEvents();
            continue;
        }
        for (int i = 0; i < step.presses; ++i) {
            const auto& row = m_buttons[family];
            press(family, row[m_next[family]++ % row.size()]);
            if (!m_window->isVisible()) {
                m_window->show();
                QApplication::processEvents();
            }
        }
    }
}

} // namespace bench
