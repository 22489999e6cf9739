/*
 * Renders the backup screen for every gallery size and theme, with a fake service answering for
 * store s1 and one products backup recorded so that one tile shows a dated history line.
 */
#include "app_fixture.h"
#include "gallery.h"
#include "service_fixture.h"
#include "test_env.h"
#include "ui_actions.h"

#include "controllers/backup_provider.h"
#include "controllers/providers.h"
#include "views/backup/item/backup_tile.h"
#include "views/backup/screen/backup_screen.h"

#include <QLabel>

using namespace vantro_test;

// Pictures of the backup screen, one tile with a recorded backup.
class TestBackupGallery : public QObject
{
    Q_OBJECT

private slots:
    void screens_data() { addGalleryRows(true); }
    void screens()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        const QString suffix = QString(QTest::currentDataTag());
        ServiceDouble *service = startService(this, "s1");
        AppFixture f(size, dark);
        // The store is set only after the start check has ended, and the route changes only once
        // the shell state is reached.
        QVERIFY(waitUntil([&] { return f.home()->state() != Home::State::Checking; }));
        f.setStore("s1", "Corner Shop");
        QVERIFY(f.waitForState(Home::State::Shell));
        // The insert runs to completion before the screen opens, so the screen finds the record;
        // 2023-07-05 15:04 shows as 7/5/2023 3:04 PM.
        QCoro::waitFor(f.providers().backupProvider().insert("s1", "products", "2023-07-05 15:04"));

        f.home()->changeRoute("/backup", {});
        QVERIFY(waitUntil([&] {
            auto *screen = qobject_cast<BackupScreen *>(f.home()->screen());
            // Index 4 is the Products tile, the fifth title in the screen's fixed order; the wait
            // ends only when the screen exists and that line shows the recorded time.
            return screen && screen->tiles().at(4)->findChild<QLabel *>("historyLine")->text() ==
                                 "Last backup on 7/5/2023 3:04 PM";
        }));
        renderGallery(f, "backup_" + suffix);
        // The service double stays alive through the render.
        delete service;
    }
};

VANTRO_TEST_MAIN(TestBackupGallery)
#include "test_backup_gallery.moc"
