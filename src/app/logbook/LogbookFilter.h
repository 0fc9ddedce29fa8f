#pragma once

#include <QSortFilterProxyModel>

// The flights the pilot picked: a season, a model, words found in any
// column, hidden ones only when asked; sorted by the column's own value.
class LogbookFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit LogbookFilter(QObject *parent = nullptr);

    // 0: every season.
    void setSeason(int year);
    // Empty: every model.
    void setModel(const QString &model);
    void setWords(const QString &words);
    void setHiddenShown(bool shown);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    int m_season = 0;
    QString m_model;
    QString m_words;
    bool m_hiddenShown = false;
};
