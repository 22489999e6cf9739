#pragma once

#include "views/components/placeholder_screen.h"

// Placeholder of the screen "Backup & Restore" until the screen itself is built.
class BackupScreen : public PlaceholderScreen
{
    Q_OBJECT
public:
    BackupScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);
};
