#pragma once

#include "views/components/form_field.h"
#include "views/components/screen.h"

#include <QList>
#include <QString>

class FormBlock;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
struct ThemeData;

// The frame of the routed forms of the content area (store form, employee
// form, permission screen): a header with a back arrow (at every width: the
// side bar lists none of these forms) and the title, then
// one scrolling column centred at the top, at most 700 wide and laid out at
// no less than 480 (scaled below), and a full-width submit button last.
// Fields are checked only on submit.
class ProfileForm : public Screen
{
    Q_OBJECT
public:
    ~ProfileForm() override;

    // The pause between a press of the submit button and its request.
    static constexpr std::chrono::milliseconds kRequestPause{200};

    QString title() const;
    QToolButton *backButton() const { return m_back; }
    QPushButton *submitButton() const { return m_submit; }
    FormBlock *formBlock() const { return m_block; }
    const QList<FormField *> &fields() const { return m_fields; }

protected:
    // backRoute: where the back arrow leads (with {}), without saving.
    ProfileForm(Providers &providers, ChangeRoute changeRoute, QVariantMap routeData,
                const QString &objectName, const QString &title, int titleSize,
                const QString &backRoute, QWidget *parent = nullptr);

    void setTitle(const QString &title);

    // Building the column, top to bottom; the parts stand 20 apart.
    FormField *addField(const QString &label, const QString &name, FormField::Kind kind,
                        FormField::Validator validator = {});
    QPlainTextEdit *addTextArea(const QString &label, const QString &name, int lines);
    void addWidget(QWidget *widget);
    // A rounded panel (the form's panel decoration) to hold rows of the caller's.
    QWidget *addPanel(const QString &name);
    // A heading label of the column.
    QLabel *addHeading(const QString &text, const QString &name, int size);
    // The password panel: the note (when editing) above a hidden "Password" field.
    FormField *addPasswordPanel(bool withNote, bool requiredWhenEmpty,
                                const QString &emptyMessage = {});
    // Ends the column.
    void addSubmitButton(const QString &caption, const QString &busyCaption, const QString &name);

    virtual void submit() = 0;
    virtual void applyTheme(const ThemeData &theme) { Q_UNUSED(theme); }

    // The form rules shared by the profile forms.
    static FormField::Validator required(const QString &message);
    // A password of 36 characters or more is refused; an empty one only when
    // the password is required (a new account).
    static FormField::Validator passwordRule(bool requiredWhenEmpty,
                                             const QString &emptyMessage = {});

    bool validateForm();
    void goBack();
    // The content area leaves this screen for a route, unless it is closed.
    void leaveFor(const QString &route);
    QWidget *column() const { return m_column; }

    void refresh() override;

private:
    QString m_backRoute;
    int m_titleSize;
    QWidget *m_header;
    QToolButton *m_back;
    QLabel *m_title;
    QScrollArea *m_scroll;
    QWidget *m_body;
    FormBlock *m_block;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    QList<FormField *> m_fields;
    QList<QWidget *> m_panels;
    QList<QLabel *> m_labels;
    QPushButton *m_submit = nullptr;
};
