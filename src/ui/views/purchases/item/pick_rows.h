#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace purchases {

// A row of the purchase form: a field that a picker fills, and its button beside it.
class PickRow : public QWidget
{
    Q_OBJECT
public:
    PickRow(const QString &name, const QString &button, std::function<void()> onPick,
            QWidget *parent = nullptr);

    QString text() const;
    QPushButton *button() const { return m_button; }

protected:
    void setText(const QString &text);

private:
    QLabel *m_text;
    QPushButton *m_button;
};

// The purchase date: "Select purchase date" until a day is picked, then the
// day as "yyyy-MM-dd"; "Date" opens the form's date dialog.
class DatePicker : public PickRow
{
    Q_OBJECT
public:
    DatePicker(std::function<void()> pickDate, QWidget *parent = nullptr);
    void setDate(const std::optional<QString> &date);
};

// The image of the supplier's invoice; "Pick" opens the form's file dialog.
class FilePickerInput : public PickRow
{
    Q_OBJECT
public:
    FilePickerInput(std::function<void()> pickFile, QWidget *parent = nullptr);
    // `file`: the image as base64 text; `path`: the chosen file's path or the
    // image's address.
    void setFile(const std::optional<QString> &file, const std::optional<QString> &path);
    static QString boxText(const std::optional<QString> &file, const std::optional<QString> &path);
};

} // namespace purchases
