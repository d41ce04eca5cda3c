#include "ui/itemviews.h"

#include <QAbstractItemView>
#include <QMenu>

void popUpMenu(QMenu* menu, QAbstractItemView* view, const QPoint& pos) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(view->viewport()->mapToGlobal(pos));
}
