#pragma once
#include "fees/Catalog.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <vector>

namespace help {

// One numbered group on the picture: its buttons' frames in window pixels.
struct GroupMark {
    int number; // 1-based, the group's place in help::groups()
    std::vector<QRect> buttons;
    QRect bounds() const;
};

struct WindowPicture {
    QImage image; // the whole window, the size it opens at
    std::vector<GroupMark> marks;
};

// The real window, as it looks after start-up on the sample price list, with
// every button group outlined in a colour of its own and numbered in the order
// of help::groups(). Throws std::runtime_error when the catalog names a button
// the window does not have, so a renamed control breaks the build instead of
// leaving a picture without its outline. Needs a QApplication.
WindowPicture renderWindow(fees::Window window);

// The part of the picture around one group, for the group's own page.
QImage groupDetail(const WindowPicture& picture, std::size_t group);

} // namespace help
