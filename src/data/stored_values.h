// Numbers as the file gives them, on either database. A number column of the file keeps a whole
// number as an integer and only a fraction as a real; a server's numeric column gives every value
// as a double, which Qt writes as "1e+05" in a text box and as "1.5e+06" in a grid. Values read
// from such columns pass through here so that the server's windows, grids and printouts show what
// the file's do.
#pragma once

#include <QSqlQueryModel>
#include <QString>
#include <QVariant>

namespace cabdesk {

// A whole double (within the integers a double holds exactly) as a qlonglong; any other value
// as it is.
QVariant StoredValue(const QVariant& value);
// The text of StoredValue: "100000" for 100000.0, "1234.5" for 1234.5; a null value is empty.
QString StoredValueText(const QVariant& value);

// A grid's query model whose cells are StoredValue's.
class StoredValueModel : public QSqlQueryModel {
 public:
  using QSqlQueryModel::QSqlQueryModel;
  QVariant data(const QModelIndex& item, int role = Qt::DisplayRole) const override;
};

}  // namespace cabdesk
