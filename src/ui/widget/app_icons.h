#pragma once

#include <QColor>
#include <QIcon>

// Vantro's own small line icons, drawn in one colour.
namespace app_icons {

enum class Role {
    Dashboard,
    Money,
    Cloud,
    Category,
    People,
    Group,
    Receipt,
    ShoppingBag,
    Truck,
    TrendUp,
    LongReceipt,
    Folder,
    Camera,
    Check,
    Error,
    SignOut,
    Menu,
    ArrowBack,
    Search,
    Close,
    Print,
    Add,
    Delete,
    Edit,
    DeleteSweep,
    ArrowDown,
    Send,
    Calendar,
    LockOpen,
    Place,
    Phone,
    Mail,
    Person,
    Cart,
    Checklist,
    Remove,     // a minus
    DragHandle, // two bold bars: the grip of a panel dragged up and down
};

QIcon icon(Role role, const QColor &color, int size = 24);

} // namespace app_icons
