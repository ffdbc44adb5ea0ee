#pragma once
// The choice of a row in a single-choice list, as the user makes it: every
// click on an item, also on the item already selected, and every move of the
// selection by the keyboard. A click is reported once its release has made
// the row the list's selection, so a handler reads the row it was given and
// never the one before it; rows set by the program are never reported.
#include <QObject>

class QEvent;
class QListWidget;
class QModelIndex;

namespace list_choice {

class ListChoice : public QObject {
    Q_OBJECT
public:
    explicit ListChoice(QListWidget* list);

signals:
    // The row the user chose, an item of the list.
    void chosen(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void row_changed(int row);
    void clicked(const QModelIndex& index);

    QListWidget* list_;
    QObject* viewport_;
    bool keying_ = false;
    bool pressing_ = false;
    bool dragged_ = false;
    bool second_of_double_ = false;
    int press_row_ = -1;
};

// The list's one watcher, made on first use and owned by the list.
ListChoice* of(QListWidget* list);

// Calls `f(row)` on the context's thread each time the user chooses a row.
template <class F> void on_chosen(QListWidget* list, QObject* context, F f) {
    QObject::connect(of(list), &ListChoice::chosen, context, std::move(f));
}

// The selected row, -1 when none is.
int selected_row(const QListWidget* list);
// Selects the row, or no row when it is not one of the list's (a stored value
// the list has no item for); never reported as a choice.
void select_row(QListWidget* list, int row);

} // namespace list_choice
