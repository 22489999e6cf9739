#pragma once

#include "controllers/change_notifier.h"

// Backup export and restore.
class BackupProvider : public ChangeNotifier
{
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;
};
