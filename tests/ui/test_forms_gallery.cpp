/*
 * Renders the form pages reached from the entry screen into gallery pictures, for each gallery row
 * of size and theme, and checks a few pixels of each. Each test builds an AppFixture and waits for
 * the Entry state. It then pushes a named page onto the fixture's page stack, may press the page's
 * submit button, renders the picture and compares pixels. Finally it pops the page, so the next
 * shot starts again from the entry screen.
 */
#include "app_fixture.h"
#include "gallery.h"
#include "test_env.h"

#include "app/page_stack.h"
#include "app/start_screen.h"
#include "views/components/form_page.h"

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QPushButton>

using namespace vantro_test;
using State = Home::State;

// The entry screen's form pages, light and dark, wide and narrow.
class TestFormsGallery : public QObject
{
    Q_OBJECT

private slots:
    void init() { resetData(); }

    void forms_data() { addGalleryRows(true); }

    void forms()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        // The row's data tag ends each picture's name, so every size and theme writes its own
        // file.
        const QString suffix = QString(QTest::currentDataTag());
        AppFixture f(size, dark);
        QVERIFY(f.waitForState(State::Entry));
        const QColor page = dark ? QColor(Qt::black) : QColor(Qt::white);
        // The pointer rests in an empty corner, away from the back button.
        QCursor::setPos(f.window().mapToGlobal(QPoint(size.width() - 2, size.height() - 2)));

        const struct
        {
            const char *picture;
            const char *page;
            const char *type;
            bool submitted; // pressed once, empty: every message shows
        } shots[] = {
            {"form_login_owner", "login_form", "store", false},
            {"form_login_employee_messages", "login_form", "employee", true},
            {"form_store_registration", "store_registration_form", "store", false},
            {"form_store_registration_messages", "store_registration_form", "store", true},
            {"form_forgot_password", "forgot_password_form", nullptr, false},
            {"form_reset_password", "reset_password_form", nullptr, false},
        };
        for (const auto &shot : shots) {
            QVariantMap args;
            // Only rows with a type pass one; the two password pages are pushed with an empty map.
            if (shot.type)
                args.insert("type", shot.type);
            // A page that is missing or is not a FormPage comes back null, which fails the row on
            // the next line.
            auto *form = qobject_cast<FormPage *>(f.pages().pushNamed(shot.page, args));
            QVERIFY(form);
            if (shot.submitted)
                QTest::mouseClick(form->submitButton(), Qt::LeftButton);
            const QImage image = renderGallery(f, QString(shot.picture) + "_" + suffix);
            QCOMPARE(image.size(), size);
            // The bar and the page take the light primary colour, the dark primary in dark mode.
            QCOMPARE(QColor(image.pixel(size.width() - 4, 4)), page);
            // Both probes sit 4 px in from an edge, one at the top right and one half way down the
            // left side. They are expected white in light rows and black in dark ones.
            QCOMPARE(QColor(image.pixel(4, size.height() / 2)), page);
            // Popping returns to the entry screen; without it, each shot would be stacked over the
            // one before.
            QVERIFY(f.pages().pop());
        }
    }

    void narrowWindowScalesTheForm()
    {
        // 400 wide: the column is laid out at 480 and drawn smaller.
        AppFixture f(QSize(400, 800));
        QVERIFY(f.waitForState(State::Entry));
        QCursor::setPos(f.window().mapToGlobal(QPoint(398, 798)));
        auto *form = qobject_cast<FormPage *>(
            f.pages().pushNamed("store_registration_form", {{"type", "store"}}));
        // Pressing submit on the empty form brings up its messages, so the scaled picture includes
        // them.
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        const QImage image = renderGallery(f, "form_store_registration_400x800_scaled");
        QCOMPARE(image.size(), QSize(400, 800));
        // The probe 4 px in from the right edge, half way down, must still show the white page.
        QCOMPARE(QColor(image.pixel(396, 400)), QColor(Qt::white));
    }
};

VANTRO_TEST_MAIN(TestFormsGallery)
#include "test_forms_gallery.moc"
