#pragma once

#include "views/components/form_field.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <exception>

class FormBlock;
class Providers;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
struct ThemeData;

// The layout that the sign-in, recovery and registration pages share: a top
// bar with only a back button, a scrolling body, the heading placed by
// platform, the form column in a FormBlock (between 480 and 500 wide) and a
// full-width submit button that a busy flag disables and recaptions.
// Fields are validated only when the form is submitted.
class FormPage : public QWidget
{
    Q_OBJECT
public:
    // Where the platform puts the heading: at the top of the body (not on
    // Windows or macOS), inside the form block (not on Android or iOS).
    static bool headingAtBodyTop();
    static bool headingInBlock();

    // True while the page is in its page stack: a closed page may still
    // exist for a moment, and then must not act on an answer.
    bool isOpen() const;

    QString heading() const;
    const QVariantMap &args() const { return m_args; }
    bool isBusy() const { return m_busy; }
    QPushButton *submitButton() const { return m_submit; }
    FormBlock *formBlock() const { return m_block; }
    const QList<FormField *> &fields() const { return m_fields; }

protected:
    struct Layout
    {
        // Space between the form block's top and the heading inside it.
        int headingGap = 100;
        // A gap of 20 that opens the form block where the heading stands at the body's top.
        bool openingGap = false;
    };

    FormPage(Providers &providers, const QString &heading, QVariantMap args, Layout layout,
             QWidget *parent = nullptr);

    // Building the form column, top to bottom; the submit button comes last.
    FormField *addField(const QString &label, const QString &name, FormField::Kind kind,
                        FormField::Validator validator);
    void addSpacing(int height);
    void addWidget(QWidget *widget, Qt::Alignment alignment = {});
    void addSubmitButton(const QString &caption, const QString &busyCaption, const QString &name);

    // Runs when the submit button is pressed (or Enter in the last field).
    virtual void submit() = 0;
    // Colours of the subclass's own elements.
    virtual void applyTheme(const ThemeData &theme) { Q_UNUSED(theme); }

    // Validates every field, each showing its message; true when all pass.
    bool validateForm();
    void setBusy(bool busy);
    // A control that must not start anything while a submission is pending.
    void disableWhileBusy(QWidget *widget) { m_busyDisabled.append(widget); }
    // Takes the input focus away (the on-screen keyboard goes with it).
    void dismissKeyboard();
    void showMessage(const QString &text, bool ok);
    // A request that failed outright: logged, and the general error message shown.
    void showFailure(const char *what, std::exception_ptr error);
    // Empties the password fields, so a typed password outlives no request.
    void forgetPasswords();
    // Closes this page when it is the top page.
    void closePage();
    // Closes pages above the named one; never the home page.
    void closeUntil(const QString &pageName);

    Providers &m_providers;

private:
    void refresh();

    QVariantMap m_args;
    Layout m_layoutOptions;
    QWidget *m_topBar;
    QToolButton *m_back;
    QScrollArea *m_scroll;
    QWidget *m_body;
    QLabel *m_bodyHeading = nullptr;
    FormBlock *m_block;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    QLabel *m_blockHeading = nullptr;
    QString m_headingText;
    QList<FormField *> m_fields;
    QList<QWidget *> m_busyDisabled;
    QPushButton *m_submit = nullptr;
    QString m_caption;
    QString m_busyCaption;
    bool m_busy = false;
};
