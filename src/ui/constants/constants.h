#pragma once

#include <QColor>

// The few colours that are named once for the whole program.
class Constants
{
public:
    Constants() = delete;

    static inline const QColor kGrey{0xFF616161};  // grey 700
    static inline const QColor kGreen{0xFF4CAF50}; // the green swatch's primary shade
    static inline const QColor kWhite{0xFFFFFFFF};

    // Below this logical window width the side bar leaves the window and
    // opens as a drawer from the dashboard's menu button.
    static constexpr int kSideBarMinWidth = 801;
};
