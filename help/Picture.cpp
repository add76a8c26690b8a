/*
 * Renders the live window on a newly created sample database and records where each catalog
 * group's buttons sit. It then paints numbered, coloured outlines over a grab of the window.
 * renderWindow walks help::groups() in order, so mark numbers follow group order, and groupDetail
 * later crops around one mark. Colour depends only on the mark number, so a group's outlines and
 * badge agree.
 */
#include "help/Picture.h"

#include "help/Groups.h"
#include "help/Guide.h"
#include "multisite/Unit1.h"
#include "platform/ErrorBox.h"
#include "sprainentry/sakusei.h"
#include "tools/InitDb.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace help {

namespace {

// Distinct on the window's grey and sky blue, and apart from the lime of the indicators.
constexpr QRgb palette[] = {0xd62728, 0x1f3fb4, 0xe07000, 0x8e24aa, 0x00897b,
                            0xc2185b, 0x6d4c41, 0x000000, 0x9e9d24, 0x2e7d32};

QColor colourOf(int number)
{
    // Numbers wrap round the ten colours: both 1 and 11 take the first.
    return QColor(palette[std::size_t(number - 1) % std::size(palette)]);
}

std::unique_ptr<QWidget> makeWindow(fees::Window window, const QString& folder)
{
    if (window == fees::Window::Multisite)
        return std::make_unique<TForm1>(folder);
    return std::make_unique<TForm6>(folder);
}

void drawBadge(QPainter& p, QPoint centre, int number)
{
    const int radius = 9;
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(colourOf(number));
    p.drawEllipse(centre, radius, radius);
    QFont font = p.font();
    // Two-digit numbers get a smaller face, so they fit the 18-pixel circle.
    font.setPixelSize(number < 10 ? 13 : 11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(centre - QPoint(radius, radius), QSize(2 * radius, 2 * radius)), Qt::AlignCenter,
               QString::number(number));
}

} // namespace

QRect GroupMark::bounds() const
{
    QRect all;
    for (const QRect& r : buttons)
        all |= r;
    return all;
}

WindowPicture renderWindow(fees::Window window)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("sa"));
    tools::createDatabase(folder);
    QStringList errors;
    // Start-up messages are collected instead of shown, and the previous sink is restored before
    // any throw.
    const platform::ErrorSink previous =
        platform::setErrorSink([&](QWidget*, const QString& message) { errors << message; });
    const std::unique_ptr<QWidget> form = makeWindow(window, folder);
    platform::setErrorSink(previous);
    if (!errors.isEmpty())
        throw std::runtime_error("the window reported an error at start-up: " + errors.join(u' ').toStdString());
    form->show();

    WindowPicture picture;
    const std::vector<fees::ButtonGroup>& all = groups(window);
    for (std::size_t g = 0; g < all.size(); ++g) {
        GroupMark mark{int(g) + 1, {}};
        if (all[g].rules.empty())
            throw std::runtime_error(std::string("the catalog's group ") + all[g].id + " has no button");
        for (const fees::ButtonRule& rule : all[g].rules) {
            const auto* button = form->findChild<QAbstractButton*>(QString::fromUtf8(rule.button));
            if (!button)
                throw std::runtime_error(std::string("the window has no button ") + rule.button);
            // Frames are mapped into form coordinates, which are the pixels of the grabbed image.
            mark.buttons.push_back(QRect(button->mapTo(form.get(), QPoint(0, 0)), button->size()));
        }
        picture.marks.push_back(std::move(mark));
    }

    picture.image = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter p(&picture.image);
    p.setRenderHint(QPainter::Antialiasing);
    for (const GroupMark& mark : picture.marks) {
        p.setPen(QPen(colourOf(mark.number), 2));
        p.setBrush(Qt::NoBrush);
        for (const QRect& r : mark.buttons)
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
    // Badges last, so no outline crosses a number.
    for (const GroupMark& mark : picture.marks) {
        const QRect first = mark.buttons.front();
        const QPoint corner = first.topLeft() + QPoint(2, 2);
        // The badge sits 2 pixels inside the first button's corner, but its centre is kept at
        // least 10 pixels from the image edge, so the radius-9 circle stays inside the picture.
        // For example, a button at (0,5) puts its badge at (10,10).
        drawBadge(p, QPoint(std::max(corner.x(), 10), std::max(corner.y(), 10)), mark.number);
    }
    return picture;
}

QImage groupDetail(const WindowPicture& picture, std::size_t group)
{
    // Widens the group's bounds by 24 pixels on every side and clips them to the image, so a group
    // near an edge gets a smaller crop. at() throws on a bad index.
    const QRect area = picture.marks.at(group).bounds().adjusted(-24, -24, 24, 24) & picture.image.rect();
    return picture.image.copy(area);
}

} // namespace help
