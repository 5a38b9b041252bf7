/*
 * Builds models with predictable rows for widget tests, with thin wrappers for skin images, colour
 * checks and mouse events. The model creates its records, names them by row number and hands its
 * own list to the base model, then answers three roles itself and leaves the others to the base.
 */
#pragma once

// A details model over plain records that also answers the display,
// decoration and size roles, as the library's models do.

#include "widgets/IBaseChunk.h"
#include "widgets/QBaseDetailsModel.h"

#include "WidgetTestUtil.h"

#include <QApplication>
#include <QImage>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QSize>

namespace fixture {

class ItemModel : public QBaseDetailsModel
{
public:
    explicit ItemModel(int count, int columns = 1, QObject *parent = nullptr)
        : QBaseDetailsModel(parent)
    {
        QStringList labels;
        for (int c = 0; c < columns; ++c)
            labels << QString("Column %1").arg(c);
        setHeaderLabels(labels);
        for (int i = 0; i < count; ++i) {
            auto chunk = new IBaseChunk;
            chunk->setName(QString("Item %1").arg(i).toUtf8());
            m_chunks.append(chunk);
        }
        // The base gets the address of the member list, so the list is filled first. The records
        // stay owned here, and pointers from chunk() die with the model.
        setRows(&m_chunks);
    }
    ~ItemModel() override { qDeleteAll(m_chunks); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        if (role == Qt::DisplayRole)
            return QString::fromUtf8(m_chunks.at(index.row())->name());
        // A row without an entry yields an invalid QVariant, so a test sets only the rows it
        // needs.
        if (role == Qt::DecorationRole)
            return decorations.value(index.row());
        if (role == Qt::SizeHintRole)
            return itemSize;
        return QBaseDetailsModel::data(index, role);
    }

    IBaseChunk *chunk(int row) const { return m_chunks.at(row); }

    QMap<int, QVariant> decorations;
    QSize itemSize{80, 60};

private:
    QChunkRows m_chunks;
};

// Four solid frames side by side: normal, hover, pressed, disabled.
inline QImage stateStrip(int frameWidth, int height)
{
    return wtest::stateStrip(frameWidth, height, wtest::stripColors());
}

inline QColor frameColor(int i)
{
    return wtest::stripColors()[i];
}

inline bool near(const QColor &a, const QColor &b, int tol = 3)
{
    return wtest::sameColor(a, b, tol);
}

inline void mouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::NoButton)
{
    // A press carries its own button as held, a release no longer does. Moves carry none either,
    // so they act as hovering, not dragging.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
        ? Qt::MouseButtons(Qt::NoButton) : Qt::MouseButtons(button);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace fixture
