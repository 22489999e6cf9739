#pragma once

#include "controllers/product_provider.h"
#include "views/components/record_list_model.h"
#include "views/components/screen.h"

class MyCircularProgressIndicator;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class RecordGridView;

// Finds products by name for the sale (route "/pos_search"): a search starts
// once the text is longer than two characters, only the newest search's
// answer is shown, and each result is a point-of-sale cell that returns to
// "/pos" after an accepted add. Its back arrow, to "/pos", shows at every
// width: the side bar does not list the search.
class POSSearchScreen : public Screen
{
    Q_OBJECT
public:
    static constexpr int kMinimumLength = 3;

    POSSearchScreen(Providers &providers, ChangeRoute changeRoute, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_field; }
    RecordGridView *grid() const { return m_grid; }
    RecordListModel<ProductSchema> *model() const { return m_model; }
    bool hasAnswer() const { return m_answered; }

private:
    QCoro::Task<> search(QString text);
    void applyTheme();

    QToolButton *m_back;
    QLineEdit *m_field;
    QStackedWidget *m_body;
    MyCircularProgressIndicator *m_ring;
    RecordGridView *m_grid;
    RecordListModel<ProductSchema> *m_model;
    quint64 m_latest = 0;
    bool m_answered = false;
};
