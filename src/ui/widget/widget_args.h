#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

#include <optional>

class QGraphicsDropShadowEffect;
class QWidget;
class ThemeProvider;

// The shared looks of form fields and panels, by theme mode. Each call
// returns a fresh style.
class WidgetArgs
{
public:
    WidgetArgs() = delete;

    struct TextStyle
    {
        QColor color;
    };

    struct InputDecoration
    {
        QString labelText;
        QColor labelColor;
        bool isDense = true;
        QColor enabledBorderColor; // outline of the enabled field
        int borderRadius = 4;
        qreal borderWidth = 0; // a hairline
        // Style sheet for a QLineEdit (or another field) that shows it.
        QString styleSheet() const;
    };

    struct Shadow
    {
        QColor color;
        QPointF offset;
        qreal blurRadius = 0;
    };

    struct BoxDecoration
    {
        QColor color;
        int borderRadius = 4;
        std::optional<Shadow> shadow;
        // Style sheet for the widget with the given object name.
        QString styleSheet(const QString &objectName) const;
        // Gives the widget this decoration (fill, corners and shadow).
        void applyTo(QWidget *widget) const;
    };

    static TextStyle mFormFieldStyle(const ThemeProvider &theme);
    static InputDecoration mInputDecoration(const ThemeProvider &theme, const QString &label);
    static BoxDecoration mDecoration(const ThemeProvider &theme);
    static BoxDecoration mShadowDecoration(const QColor &color);
};
