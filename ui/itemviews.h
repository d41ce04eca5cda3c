#pragma once

#include <QIdentityProxyModel>
#include <QIcon>

#include <functional>

class QAbstractItemView;
class QMenu;
class QPoint;

// Pieces the list views of the window share.

// Shows the rows of a model with the image that `image` picks for each row.
class RowImages final : public QIdentityProxyModel {
public:
    RowImages(std::function<QIcon(const QModelIndex&)> image, QObject* parent)
        : QIdentityProxyModel(parent), m_image(std::move(image)) {}
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DecorationRole) return QIdentityProxyModel::data(index, role);
        return m_image(index);
    }

private:
    std::function<QIcon(const QModelIndex&)> m_image;
};

// Opens a context menu at a point of the view's viewport; the menu deletes itself when
// it closes.
void popUpMenu(QMenu* menu, QAbstractItemView* view, const QPoint& pos);
