// Marks a settings object as the container of a combined clip.
#pragma once

class QBaseCombinedMediaManager
{
public:
    virtual ~QBaseCombinedMediaManager() = default;
};

class QTextCombinedMediaManager : public QBaseCombinedMediaManager
{
public:
    ~QTextCombinedMediaManager() override = default;
};
