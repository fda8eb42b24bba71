#pragma once
// Node images of the trees (remote and local), 16 x 16.
#include <QPixmap>
#include <QSize>
#include <QStringList>

namespace artwork {
inline const QSize kTreeImageSize(16, 16);
// The 24 keys of the tree image list, in list order.
QStringList TreeImageKeys();
QPixmap DrawTreeImage(const QString& key);
}  // namespace artwork
