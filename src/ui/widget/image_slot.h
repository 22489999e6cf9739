#pragma once

#include <QByteArray>
#include <QFrame>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;
class ThemeProvider;

// An image slot: a 150 by 150 preview of the chosen picture beside the
// buttons "Pick from file" and "Take picture". It picks nothing itself: the
// screen runs the picking in the two actions and sets the chosen bytes.
class ImageSlot : public QFrame
{
    Q_OBJECT
public:
    struct Spacing
    {
        bool panel = false;       // rounded panel behind the slot
        int previewGap = 0;       // between preview and buttons
        int fileButtonMargin = 0; // before the file button
    };
    // Between the two buttons, the same on every form.
    static constexpr int kButtonGap = 16;
    // Between a button's icon and its caption.
    static constexpr int kIconGap = 8;

    ImageSlot(const QString &objectName, const ThemeProvider &theme,
              std::function<void()> onTakePicture, std::function<void()> onPickFromFile,
              std::optional<QByteArray> imageBytes, Spacing spacing, QWidget *parent = nullptr);

    void setImageBytes(std::optional<QByteArray> bytes);
    // True while the preview shows a picture.
    bool hasPicture() const;
    QString previewText() const;

private:
    void refresh();

    const ThemeProvider &m_theme;
    std::function<void()> m_onTakePicture;
    std::function<void()> m_onPickFromFile;
    std::optional<QByteArray> m_imageBytes;
    Spacing m_spacing;
    QLabel *m_preview;
    QToolButton *m_pickFromFile;
    QToolButton *m_takePicture;
};
