#include "views/backup/screen/backup_screen.h"

BackupScreen::BackupScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : PlaceholderScreen(providers, QStringLiteral("Backup & Restore"), std::move(changeRoute), {},
                        parent)
{
}
