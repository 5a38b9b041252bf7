// Writes the tags of a recording into its file through the recorder's audio tag library.
#pragma once

#include "recorder/playback/VEEditConfig.h"

#include <QObject>

class GMInfoManager : public QObject
{
    Q_OBJECT

public:
    explicit GMInfoManager(QObject *parent = nullptr);
    ~GMInfoManager() override;

    // Replaces every tag of the file at path by the fields of tags (the date is not written; the
    // cover only with a coverSize). A text is taken as UTF-8 when it is well-formed UTF-8, else as
    // Windows-1252. False when the path is empty, the file cannot be opened by the tag library or
    // saving fails; the file is then left as it was.
    static bool writeTags(VEAudioTagInfo tags, QString path);
    // Reads the file's tags under the writer's field ids into tags (texts as UTF-8, the first picture as the
    // cover); a field found in several tag kinds is taken from the first that is not ID3v1. False, with tags
    // untouched, when the tag library cannot open the file.
    static bool readTags(const QString &path, VEAudioTagInfo &tags);
};
