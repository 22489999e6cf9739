/*
 * Builds the image slot's layout and keeps its preview in step with the held bytes and the theme.
 * The two buttons only call the screen's callbacks; the screen then hands the result to
 * setImageBytes(). That call, the theme's changed signal and the constructor all go through
 * refresh(), which restyles the preview and panel and turns the bytes into a scaled pixmap or the
 * "No image selected" caption. hasPicture() and previewText() read that outcome back from the
 * preview label.
 */
#include "widget/image_slot.h"

#include "constants/theme_style.h"
#include "widget/controls.h"

#include "controllers/theme_provider.h"
#include "helper/upright_image.h"
#include "widget/app_icons.h"
#include "widget/widget_args.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

ImageSlot::ImageSlot(const QString &objectName, const ThemeProvider &theme,
                     std::function<void()> onTakePicture, std::function<void()> onPickFromFile,
                     std::optional<QByteArray> imageBytes, Spacing spacing, QWidget *parent)
    : QFrame(parent)
    , m_theme(theme)
    , m_onTakePicture(std::move(onTakePicture))
    , m_onPickFromFile(std::move(onPickFromFile))
    , m_imageBytes(std::move(imageBytes))
    , m_spacing(spacing)
    , m_preview(new QLabel(this))
    , m_pickFromFile(new QToolButton(this))
    , m_takePicture(new QToolButton(this))
{
    setObjectName(objectName);
    m_preview->setObjectName(QStringLiteral("imagePreview"));
    // A fixed box, so refresh() always scales to the same size.
    m_preview->setFixedSize(150, 150);
    m_preview->setAlignment(Qt::AlignCenter);
    // PlainText keeps the caption from being read as markup.
    m_preview->setTextFormat(Qt::PlainText);

    m_pickFromFile->setObjectName(QStringLiteral("pickFromFileButton"));
    m_pickFromFile->setText(QStringLiteral("Pick from file"));
    m_takePicture->setObjectName(QStringLiteral("takePictureButton"));
    m_takePicture->setText(QStringLiteral("Take picture"));
    for (QToolButton *button : {m_pickFromFile, m_takePicture})
        controls::setKind(button, ButtonKind::Secondary);
    controls::setIcon(m_pickFromFile, app_icons::Role::Folder);
    controls::setIcon(m_takePicture, app_icons::Role::Camera);
    for (QToolButton *button : {m_pickFromFile, m_takePicture}) {
        controls::setIconGap(button, kIconGap);
        // The two buttons share the column's width.
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // A callback may be empty; a click then does nothing.
    connect(m_pickFromFile, &QToolButton::clicked, this, [this] {
        if (m_onPickFromFile)
            m_onPickFromFile();
    });
    connect(m_takePicture, &QToolButton::clicked, this, [this] {
        if (m_onTakePicture)
            m_onTakePicture();
    });

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(kButtonGap);
    // The stretches above and below centre the buttons vertically in the row.
    buttons->addStretch(1);
    buttons->addSpacing(m_spacing.fileButtonMargin);
    buttons->addWidget(m_pickFromFile);
    buttons->addWidget(m_takePicture);
    buttons->addStretch(1);
    auto *row = new QHBoxLayout(this);
    // 10 px margins only when the panel is drawn, none otherwise.
    row->setContentsMargins(m_spacing.panel ? QMargins(10, 10, 10, 10) : QMargins());
    row->setSpacing(m_spacing.previewGap);
    row->addWidget(m_preview);
    row->addLayout(buttons);
    row->addStretch(1);
    // The colours are written into a style sheet, so each theme change must rebuild it.
    connect(&m_theme, &ChangeNotifier::changed, this, &ImageSlot::refresh);
    // The first refresh shows the bytes passed to the constructor.
    refresh();
}

void ImageSlot::setImageBytes(std::optional<QByteArray> bytes)
{
    m_imageBytes = std::move(bytes);
    refresh();
}

bool ImageSlot::hasPicture() const
{
    // This reads the label, not m_imageBytes. Bytes that fail to decode leave the pixmap null, so
    // this is false for them.
    return !m_preview->pixmap().isNull();
}

QString ImageSlot::previewText() const
{
    return m_preview->text();
}

void ImageSlot::refresh()
{
    // The caption takes the page's text colour: the outline's grey read
    // poorly on the panels of either theme.
    const ThemeData &theme = m_theme.getTheme();
    m_preview->setStyleSheet(
        QStringLiteral("#imagePreview { border: 2px solid %1; color: %2; }")
            .arg(theme_style::css(theme_style::color(theme, theme_style::Role::Outline)),
                 theme_style::css(theme_style::pageTextColor(theme))));
    if (m_spacing.panel) {
        // The panel is decorated again on each refresh so it follows the theme.
        WidgetArgs::BoxDecoration panel = WidgetArgs::mDecoration(m_theme);
        panel.borderRadius = 10;
        panel.applyTo(this);
    }

    QImage image;
    if (m_imageBytes && !m_imageBytes->isEmpty())
        image = upright_image::decode(*m_imageBytes);
    if (image.isNull()) {
        m_preview->setPixmap(QPixmap());
        // Bytes that are no picture show the same as none.
        m_preview->setText(QStringLiteral("No image selected"));
        return;
    }
    // The picture is scaled to the label's contents rect, keeping its aspect ratio. For example, a
    // 600 by 300 picture in a square box comes out at the box's full width and half its height.
    const QSize box = m_preview->contentsRect().size();
    m_preview->setText(QString());
    m_preview->setPixmap(
        QPixmap::fromImage(image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
