// The bridge through which the advanced text editor previews and commits the inner timeline of a
// combined clip: a play manager of its own drawing into the main preview, a snapshot of the inner
// tracks taken when editing starts, and the four ways an edit ends or restarts.
#pragma once

#include <QObject>

#include <memory>

class QGMTimeLineWgt;
class QMediaBlockChunk;
class QTLCombinedData;
class QTLPlayManager;

class QCombinedEditor : public QObject
{
    Q_OBJECT

public:
    explicit QCombinedEditor(QObject *parent = nullptr);
    ~QCombinedEditor() override;

    void setTimeline(QGMTimeLineWgt *timeline);
    QGMTimeLineWgt *timeline() const { return m_timeline; }
    QTLPlayManager *playManager() const { return m_player.get(); }
    // The container being edited: the owner clip of the inner timeline, or null.
    QMediaBlockChunk *editedBlock() const;
    // Starts editing a container on the inner timeline, previewing through the main play manager.
    void setEditBlock(QTLPlayManager *mainManager, QMediaBlockChunk *block);
    bool hasSnapshot() const { return m_snapshot != nullptr; }

public slots:
    void startEdit();
    // Puts the inner tracks back as they were when editing started.
    void restoreEdit();
    void finishEdit();
    bool cancelEdit();

private:
    void releaseSnapshot();
    void rebindInnerTracks(QMediaBlockChunk *block);

    QGMTimeLineWgt *m_timeline = nullptr;
    std::unique_ptr<QTLPlayManager> m_player;
    QTLPlayManager *m_source = nullptr;
    QTLCombinedData *m_snapshot = nullptr;
};
