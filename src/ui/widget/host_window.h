#pragma once

class QWidget;

// The real window that shows a widget, also when the widget lives in a
// scaled scene (a proxy widget of a graphics view).
QWidget *hostWindow(QWidget *widget);
