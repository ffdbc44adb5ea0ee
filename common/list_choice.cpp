#include "common/list_choice.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>

namespace list_choice {

ListChoice::ListChoice(QListWidget* list)
    : QObject(list), list_(list), viewport_(list->viewport()) {
    setObjectName(QStringLiteral("list_choice"));
    list->installEventFilter(this);
    viewport_->installEventFilter(this);
    connect(list, &QListWidget::currentRowChanged, this, &ListChoice::row_changed);
    connect(list, &QAbstractItemView::clicked, this, &ListChoice::clicked);
}

bool ListChoice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress && !keying_) {
        // The list handles the key here, so that a selection it moves is
        // known to be the keyboard's; a key it leaves goes on to its parents.
        keying_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{keying_};
        static_cast<QObject*>(list_)->event(event);
        return true;
    }
    // The viewport as it was made: while the list is being destroyed its
    // parts may still send events here, and the list cannot be asked.
    if (watched != viewport_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) break;
        pressing_ = true;
        dragged_ = false;
        second_of_double_ = event->type() == QEvent::MouseButtonDblClick;
        press_row_ = list_->indexAt(e->position().toPoint()).row();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !pressing_) break;
        pressing_ = false;
        // A press dragged onto another row chose the row it ends on; a
        // release on the pressed item is a click, reported by the list.
        const int under = list_->indexAt(e->position().toPoint()).row();
        if (dragged_ && under != press_row_ && list_->currentRow() >= 0)
            emit chosen(list_->currentRow());
        // The list reports no click for the release that ends a double
        // click, yet it is the user's second click on that item.
        else if (second_of_double_ && !dragged_ && under == press_row_ && under >= 0)
            emit chosen(under);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ListChoice::row_changed(int row) {
    if (pressing_) {
        dragged_ = dragged_ || row != press_row_;
        return;
    }
    if (keying_ && row >= 0) emit chosen(row);
}

void ListChoice::clicked(const QModelIndex& index) {
    if (index.isValid()) emit chosen(index.row());
}

ListChoice* of(QListWidget* list) {
    if (auto* c =
            list->findChild<ListChoice*>(QStringLiteral("list_choice"), Qt::FindDirectChildrenOnly))
        return c;
    return new ListChoice(list);
}

int selected_row(const QListWidget* list) {
    const auto rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void select_row(QListWidget* list, int row) {
    list->setCurrentRow(row >= 0 && row < list->count() ? row : -1);
}

} // namespace list_choice
