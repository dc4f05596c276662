#include "script/table_list.h"

#include <exception>
#include <map>

#include "oracle/dataset.h"
#include "script/object_list.h"
#include "script/tables_not_scripted.h"

namespace tarlow {

void ListTables(TOracleDataSet& ds, ObjectList& list) {
  ds.SetActive(false);
  ds.SetSQL({"Select Table_Name from sys.user_tables"});
  ds.SetActive(true);
  ds.First();
  // Tables no run scripts as tables stay out of the list; a dictionary
  // that cannot tell lists every table.
  std::map<std::string, std::string> notScripted;
  try {
    notScripted = ReadTablesNotScripted(ds.Session());
  } catch (const std::exception&) {
  }
  list.Clear();
  for (; !ds.Eof(); ds.Next()) {
    const std::string table = ds.FieldByName("Table_Name").AsString();
    if (!notScripted.count(table)) list.Add(table);
  }
}

}  // namespace tarlow
