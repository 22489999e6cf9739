#pragma once

#include "controllers/change_notifier.h"

// Light or dark mode: -1 follows the platform, 0 light, 1 dark. Not stored.
class ThemeProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    int mode = -1;
    bool getMode() const { return mode == 1; }
    void setMode(bool dark)
    {
        mode = dark ? 1 : 0;
        notifyListeners();
    }
};
