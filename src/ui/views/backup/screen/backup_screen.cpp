/*
 * Shows the backup screen: a title row with a back button, above a scrolling grid of nine backup
 * tiles, one per data set. The grid's column count follows the window's width. relayout recomputes
 * it when the screen is shown and whenever the watched window resizes, and it re-places the tiles
 * only when the count changes. The back button shows only below the side bar's minimum width and
 * routes to "/".
 */
#include "views/backup/screen/backup_screen.h"

#include "constants/constants.h"
#include "constants/theme_style.h"
#include "controllers/providers.h"
#include "controllers/theme_provider.h"
#include "views/backup/item/category_backup_tile.h"
#include "views/backup/item/customer_backup_tile.h"
#include "views/backup/item/employee_backup_tile.h"
#include "views/backup/item/invoice_backup_tile.h"
#include "views/backup/item/product_backup_tile.h"
#include "views/backup/item/purchase_backup_tile.h"
#include "views/backup/item/store_backup_tile.h"
#include "views/backup/item/supplier_backup_tile.h"
#include "views/backup/item/unit_backup_tile.h"
#include "views/components/grid_rule.h"
#include "widget/app_icons.h"
#include "widget/controls.h"
#include "widget/focus_into_view.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

BackupScreen::BackupScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent)
    : Screen(providers, std::move(changeRoute), {}, parent)
    , m_back(new QToolButton(this))
    , m_title(new QLabel(QStringLiteral("Data backup & restore"), this))
    , m_subtitle(new QLabel(
          QStringLiteral("Backups are saved in the device download folder as vantro_backup"), this))
    , m_scroll(new QScrollArea(this))
    , m_grid(new QGridLayout)
{
    setObjectName(QStringLiteral("backupScreen"));
    m_back->setObjectName(QStringLiteral("backButton"));
    controls::setIconKind(m_back, QIcon(), QStringLiteral("Back"));
    connect(m_back, &QToolButton::clicked, this, [this] {
        // A screen built without a route callback ignores the back button.
        if (m_changeRoute)
            m_changeRoute(QStringLiteral("/"), {});
    });
    m_title->setObjectName(QStringLiteral("screenTitle"));
    m_title->setTextFormat(Qt::PlainText);
    controls::setScreenTitle(m_title);
    m_subtitle->setObjectName(QStringLiteral("screenSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    // Caps the word-wrapped subtitle at two line spacings plus 4 pixels, measured with the font
    // the label has at this point.
    m_subtitle->setMaximumHeight(m_subtitle->fontMetrics().lineSpacing() * 2 + 4);
    theme_style::setFont(m_subtitle, 14, 600);

    // The tiles are made without a parent and are given the grid's body below. Their order in
    // m_tiles is their order in the grid.
    m_tiles = {new CategoryBackUpTile(providers), new CustomerBackUpTile(providers),
               new EmployeeBackUpTile(providers), new InvoiceBackUpTile(providers),
               new ProductBackUpTile(providers),  new PurchaseBackUpTile(providers),
               new StoreBackUpTile(providers),    new SupplierBackUpTile(providers),
               new UnitBackUpTile(providers)};
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("backupGrid"));
    body->setLayout(m_grid);
    m_grid->setContentsMargins(16, 16, 16, 16);
    m_grid->setSpacing(16);
    for (BackupTile *tile : std::as_const(m_tiles))
        tile->setParent(body);
    m_scroll->setObjectName(QStringLiteral("backupScroll"));
    focus_into_view::follow(m_scroll);
    m_scroll->setAccessibleName(QStringLiteral("Backup data sets"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(body);
    m_scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(16, 16, 16, 0);
    top->setSpacing(8);
    top->addWidget(m_back, 0, Qt::AlignTop);
    top->addLayout(titles, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(m_scroll, 1);

    connect(&providers.themeProvider(), &ChangeNotifier::changed, this, &BackupScreen::applyTheme);
    applyTheme();
    relayout();
}

void BackupScreen::applyTheme()
{
    const ThemeData &theme = m_providers.themeProvider().getTheme();
    m_back->setIcon(app_icons::icon(app_icons::Role::ArrowBack, theme_style::pageTextColor(theme)));
}

void BackupScreen::relayout()
{
    const int width = window()->width();
    m_back->setVisible(width < Constants::kSideBarMinWidth);
    // The width maps to a column count through the shared records table. The stretch loop below
    // covers only columns 0 to 2.
    const int columns = grid_columns::recordsThreeAt801().at(width);
    // With the same count as the last layout, the tiles already sit in place, so nothing moves.
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (BackupTile *tile : std::as_const(m_tiles))
        m_grid->removeWidget(tile);
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    // Placement is row by row: with 2 columns, tile 4 goes to row 2, column 0, and tile 8 to row
    // 4, column 0.
    for (int i = 0; i < m_tiles.size(); ++i)
        m_grid->addWidget(m_tiles.at(i), i / columns, i % columns);
    // A stretching row after the last one keeps the fixed-height tiles at the top. With 9 tiles in
    // 2 columns, rows 0 to 4 are filled, so row 5 stretches.
    m_grid->setRowStretch(int((m_tiles.size() + columns - 1) / columns), 1);
}

void BackupScreen::showEvent(QShowEvent *event)
{
    Screen::showEvent(event);
    // The filter follows the widget's top-level window. The old window stops being watched, so its
    // resizes no longer re-lay out this screen.
    if (m_window != window()) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window();
        m_window->installEventFilter(this);
    }
    relayout();
}

bool BackupScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        relayout();
    // The event is passed on, so the window still handles its own resize.
    return Screen::eventFilter(watched, event);
}
