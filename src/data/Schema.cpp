#include "data/Schema.h"

#include "data/Common.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Permissions.h"

#include <QFile>

#include <sqlite3.h>

namespace {

// Columns are written "name:kind" with kinds id (counter), i (integer), r (real), t (text),
// b (boolean), c (a printed cell, ColumnType::Cell); "name" alone is text. Read in place, one string made per column: the whole schema
// is read the first time a table's columns are looked up, as the first list a user opens does.
std::vector<ColumnDef> columns(QLatin1StringView spec)
{
    std::vector<ColumnDef> out;
    out.reserve(size_t(spec.count(u',')) + 1);
    for (const QLatin1StringView item : spec.tokenize(u',', Qt::SkipEmptyParts)) {
        const QLatin1StringView column = item.trimmed();
        const qsizetype colon = column.indexOf(u':');
        const QLatin1StringView kind = colon < 0 ? QLatin1StringView("t") : column.sliced(colon + 1);
        ColumnType type = ColumnType::Text;
        if (kind == QLatin1StringView("id"))
            type = ColumnType::Counter;
        else if (kind == QLatin1StringView("i"))
            type = ColumnType::Integer;
        else if (kind == QLatin1StringView("r"))
            type = ColumnType::Real;
        else if (kind == QLatin1StringView("b"))
            type = ColumnType::Boolean;
        else if (kind == QLatin1StringView("c"))
            type = ColumnType::Cell;
        out.push_back({colon < 0 ? QString(column) : QString(column.first(colon)), type});
    }
    return out;
}

TableDef table(const char* name, const char* spec)
{
    return TableDef{QString::fromLatin1(name), columns(QLatin1StringView(spec))};
}

TableDef chmodTable()
{
    TableDef t = table("chmod", "EmpId:i, UserId, Passwd, Admin");
    for (const TPermissionRecord& right : PermissionTable())
        t.columns.push_back({PermissionColumn(right.Id), ColumnType::Text});
    return t;
}

TableDef taxbillTable()
{
    TableDef t = table("taxbill", "PKId:id, taxbillno, published, pubtype:i, paymenttype:i, itemtype:i, "
                                  "customerid:i, saledate1, saledate2, taxtype1:i, taxtype2:i, rorn, rname, "
                                  "rowner, raddress1, raddress2, rbusinesstype, rbusinessitem, pubyear, pubmonth, "
                                  "pubdate, numberofblank:i, supplyprice:r, tax:r, totalprice:r, remark");
    for (int line = 0; line < 4; ++line) {
        const QString prefix = QStringLiteral("item%1").arg(line);
        const std::vector<ColumnDef> lineColumns =
            columns(QLatin1StringView("month, date, name, quantity:c, unitprice:c, price:c, tax:c"));
        for (const ColumnDef& c : lineColumns)
            t.columns.push_back({prefix + c.name, c.type});
    }
    // Last, where the upgrade of an older file adds them too. A line built from a sale keeps the
    // item it names (0 for any other line), so its text can outlive the item.
    t.columns.push_back({QStringLiteral("revision"), ColumnType::Integer});
    for (int line = 0; line < 4; ++line)
        t.columns.push_back({QStringLiteral("item%1itemid").arg(line), ColumnType::Integer});
    return t;
}

std::vector<TableDef> makeTables()
{
    return {
        // Master and settings tables.
        table("userinfo", "LegalName, OwnerName, ORN, BusinessType, BusinessItem, ZipCode, Address1, Address2, "
                          "PhoneNumber, FaxNumber, HomepageAddress, EMailAddress"),
        table("BusiPart", "PKId:id, Alias, ShortName, LegalName, OwnerName, ZipCode, Address1, Address2, "
                          "PhoneNumber, FaxNumber, EMailAddress, HomepageAddress, ORN, BusinessType, BusinessItem, "
                          "InCharge, CreditLimit:r, TotalCredit:r, TotalDebt:r, CreditTransfer:r, DebtTransfer:r, "
                          "TransferDate, LastTransact, PartnerRoll, Inchargeid:i, cellphone, barcode"),
        table("Item", "PKId:id, Alias, ItemName, SubItemName, ShortName, StockUnit, PurchasePrice:r, "
                      "WholesalePrice:r, RetailPrice:r, IncludeTax:i, InStock:r, OptimalStock:r, AutoAsm, barcode, "
                      "OnHand:r"),
        // Revision: a bill of materials is saved back whole; each of its rows carries the
        // revision of the save that wrote it.
        table("itemasm", "itemid:i, asmitemno:i, asmitemid:i, asmqty:r, revision:i"),
        table("Employee", "PKId:id, Alias, FullName, SSN, Address1, Address2, ZipCode, HomePhone, CellPhone, "
                          "HireDate, DivisionName"),
        chmodTable(),
        table("Bankbook", "PKId:id, Alias, BankName, AccountNumber, AccountBalance:r, Url"),
        table("CreditCard", "PKId:id, Alias, Name, FeeRate:r"),
        table("inoutaccount", "PKId:id, Alias, GroupName, Name, AmountTransfer:r, InoutType:i, acct:i, RefType:i, "
                              "sysrec:b"),
        table("quoteref", "refID:id, refcode, reftext"),
        table("option", "Name, ValueI:i, ValueS"),
        table("ver", "dbversion, dbkey"),
        table("trstype", "trstype:i, trstypename"),
        table("saletype", "saletype, pricefactor:r, stockfactor:r"),
        table("purchasetype", "purchasetype, pricefactor:r, stockfactor:r"),
        table("saleitem", "transactid:i, pkid:i, itemid:i, saletype, quantity:r, supplyprice:r, tax:r, stockvalue:r"),
        table("purchaseitem", "transactid:i, pkid:i, purchasetype, supplyprice:r, tax:r"),
        table("stockvalue", "transactid:i, itemno:i, pricesale:r, pricein:r, priceout:r, intype:i, done:i"),
        table("pricesearcheach", "customerid:i, itemid:i, pricetype, price:r, transactdate, itemno:i"),
        // Voucher and movement tables.
        // Revision: raised by every save of the voucher, so a workstation holding an older copy
        // sees that it is stale whatever the other save touched.
        table("TransactLog", "PKId:id, Entered, TransactType:i, Amount:r, BusiPartId:i, BusiPartName, InChargeId:i, "
                             "InChargeName, Remark, Revision:i"),
        // taxbilltext: the sale's first item as a bill built from ticked sales named it, and
        // taxbillitemid that item, so the text still names the sale once the item is deleted.
        table("sale", "transactid:i, taxtype:i, taxrate:r, itemprice:r, tax:r, salecost:r, discount:r, cardfee:r, "
                      "totalprice:r, taxbillno:i, invoiceno:i, remark, taxbilltext, taxbillitemid:i"),
        table("purchase", "transactid:i, taxtype:i, taxrate:r, itemprice:r, tax:r, purchasecost:r, discount:r, "
                          "cardfee:r, totalprice:r"),
        table("inventorytrack", "pkid:id, transactdate, transactid:i, itemno:i, itemid:i, invtype, invtype2, "
                                "pricetype, quantityin:r, quantityout:r, unitprice:r, supplyprice:r, tax:r, "
                                "stockvalue:r, skey, inouttype:i, stockvaluestate:i, price:r, revision:i"),
        table("Payment", "PKId:id, TransactId:i, TransactDate, TransactType:i, BusiPartId:i, Amount:r, RefId:i, "
                         "RefId2:i, Opposite, revision:i"),
        // Revision (here, in inventorytrack and Payment): raised by every save of an opening
        // balance row, which the opening screens write back whole.
        table("receivepay", "pkid:id, transactid:i, transactdate, busipartid:i, receivablec:r, receivabled:r, "
                            "debtc:r, debtd:r, revision:i"),
        table("receivepay2", "transactid:i, transactdate, accname, reftype:i, refid:i, refalias, refname, dr:r, "
                             "cr:r, bal:r, description, acctype:i, paymentid:i, revision:i"),
        table("InOut", "pkid:id, transactid:i, transactdate, inoutaccountid:i, Reftype:i, Refid:i, Refalias, "
                       "Refname, amount:r"),
        table("note", "PKId:id, NoteNumber, Publisher, PublishDate, Payer, PayDate, Amount:r, LinkedBankbookId:i, "
                      "Owned:b, SelfPublished:b, Expired:b, Cleared:b, Dishonored:b, Discounted:b, ReceiveFromId:i, "
                      "ReceiveFrom, ReceiveDate, TransferToId:i, TransferTo, TransferDate, revision:i"),
        // stockitemno: the number (inventorytrack.itemno) of the stock row the line's product came
        // in by; the line's parts went out by the rows numbered just before it.
        table("assemblyitem", "asmno:i, itemno:i, itemid:i, qty:r, stockitemno:i"),
        // The adjustment of a date, a quotation and a tax bill are saved back whole from what a
        // window loaded: their revision, like the vouchers', tells a save that its copy is older.
        table("invadjust", "transactdate, remark, summary, amount:r, revision:i"),
        taxbillTable(),
        // The sales a bill covers, each as the bill was built from it (its partner, VAT kind from 0,
        // date, amounts, text and the digest of its lines): a sale deleted or changed since is still known
        // by what the bill billed, and one a closing moved into its month's archive (archived) is still
        // covered, though the place no longer holds it; the closed* columns hold that sale as the
        // closing moved it (null where the closing that moved it did not record it). A row of sale 0
        // holds what a bill of an earlier release billed beyond its linked sales: archived, a part of
        // closed months the bill keeps; otherwise a difference its next save tells.
        table("taxbillsale", "PKId:id, taxbillid:i, transactid:i, busipartid:i, taxtype:i, entered, itemprice:r, "
                             "tax:r, saletext, archived:b, linesdigest:i, closedentered, closedbusipartid:i, "
                             "closedtaxtype:i, closeditemprice:r, closedtax:r, closedsaletext, closedlinesdigest:i"),
        table("quote", "quoteno, entered, customerid:i, customername, customerattn, taxtype:i, quotevalidity, "
                       "paycondition, deliverydate, deliveryplace, quotecondition, supplyprice:r, tax:r, amount:r, "
                       "portable, remark, revision:i"),
        table("quoteitem", "quoteno, itemno:i, itemid:i, itemname, subitemname, stockunit, quantity:r, unitprice:r, "
                           "supplyprice:r, tax:r, amount:r, remark"),
        table("prctable", "itemid:i, busipartid:i, pricetype, price:r, transactid:i, itemno:i, skey"),
    };
}

std::vector<IndexDef> makeIndexes()
{
    return {
        // The names the upgrade steps give their indexes.
        {"inouttype", "inventorytrack", "inouttype"},
        {"itemid", "prctable", "itemid"},
        {"busipartid", "prctable", "busipartid"},
        // What the posting rules, costing, journal and reports read by.
        {"ix_inventorytrack_item_skey", "inventorytrack", "itemid, skey"},
        {"ix_inventorytrack_item_kind_date", "inventorytrack", "itemid, inouttype, transactdate"},
        {"ix_inventorytrack_item_date", "inventorytrack", "itemid, transactdate"},
        {"ix_inventorytrack_line", "inventorytrack", "transactid, itemno"},
        {"ix_inventorytrack_skey", "inventorytrack", "skey"},
        {"ix_inventorytrack_date", "inventorytrack", "transactdate"},
        {"ix_inventorytrack_pending", "inventorytrack", "skey", false, "stockvaluestate=1"},
        {"ix_prctable_key", "prctable", "itemid, busipartid, pricetype"},
        {"ix_prctable_line", "prctable", "transactid, itemno"},
        {"ix_transactlog_entered", "TransactLog", "Entered"},
        {"ix_transactlog_busipart", "TransactLog", "BusiPartId, Entered"},
        {"ix_sale_transact", "sale", "transactid", true},
        {"ix_purchase_transact", "purchase", "transactid", true},
        {"ix_payment_transact", "Payment", "TransactId"},
        {"ix_payment_ref", "Payment", "RefId, TransactType"},
        {"ix_payment_ref2", "Payment", "RefId2"},
        {"ix_payment_date", "Payment", "TransactDate"},
        {"ix_payment_kind_date", "Payment", "TransactType, TransactDate"},
        {"ix_receivepay_transact", "receivepay", "transactid"},
        // Holds the amounts too: a partner's balance is summed from the index alone, without
        // visiting that partner's rows scattered over the table.
        {"ix_receivepay_busipart", "receivepay", "busipartid, transactdate, receivablec, receivabled, debtc, debtd"},
        {"ix_receivepay_date", "receivepay", "transactdate"},
        {"ix_receivepay2_transact", "receivepay2", "transactid, reftype, refid"},
        {"ix_receivepay2_ref", "receivepay2", "refid"},
        {"ix_receivepay2_account", "receivepay2", "accname, refid, transactdate"},
        {"ix_inout_transact", "InOut", "transactid"},
        {"ix_inout_date", "InOut", "transactdate"},
        {"ix_inout_account_date", "InOut", "inoutaccountid, transactdate"},
        {"ix_item_barcode", "Item", "barcode"},
        {"ix_busipart_barcode", "BusiPart", "barcode"},
        {"ix_itemasm_item", "itemasm", "itemid, asmitemno"},
        {"ix_assemblyitem_voucher", "assemblyitem", "asmno, itemno"},
        {"ix_taxbill_published", "taxbill", "published, taxbillno"},
        {"ix_taxbill_no", "taxbill", "taxbillno"},
        {"ix_taxbillsale_bill", "taxbillsale", "taxbillid"},
        {"ix_sale_taxbill", "sale", "taxbillno"},
        {"ix_quote_no", "quote", "quoteno", true},
        {"ix_quoteitem_line", "quoteitem", "quoteno, itemno"},
    };
}

QString quoted(const QString& name)
{
    return u'[' + name + u']';
}

} // namespace

const std::vector<TableDef>& SchemaTables()
{
    static const std::vector<TableDef> tables = makeTables();
    return tables;
}

const std::vector<IndexDef>& SchemaIndexes()
{
    static const std::vector<IndexDef> indexes = makeIndexes();
    return indexes;
}

const TableDef* FindTable(const QString& name)
{
    for (const TableDef& t : SchemaTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString ColumnTypeSql(ColumnType type)
{
    switch (type) {
    case ColumnType::Counter: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColumnType::Integer: return QStringLiteral("INTEGER DEFAULT 0");
    case ColumnType::Real:
    case ColumnType::Cell: return QStringLiteral("REAL DEFAULT 0");
    case ColumnType::Text: return QStringLiteral("TEXT COLLATE NOCASE");
    case ColumnType::Boolean: return QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    }
    return {};
}

bool MadeByUpgradeStep(const QString& table)
{
    return table.compare(u"prctable", Qt::CaseInsensitive) == 0 || table.compare(u"taxbillsale", Qt::CaseInsensitive) == 0;
}

QString CreateTableSql(const TableDef& table)
{
    QStringList parts;
    for (const ColumnDef& c : table.columns)
        parts << quoted(c.name) + u' ' + ColumnTypeSql(c.type);
    return QStringLiteral("create table %1 (%2)").arg(quoted(table.name), parts.join(QStringLiteral(", ")));
}

QString CreateIndexSql(const IndexDef& index)
{
    QString sql = QStringLiteral("create %1index %2 on %3 (%4)")
                      .arg(index.unique ? QStringLiteral("unique ") : QString(), quoted(index.name),
                           quoted(index.table), index.columns);
    if (!index.where.isEmpty())
        sql += QStringLiteral(" where ") + index.where;
    return sql;
}

void CreateSchema(Database& db)
{
    Transaction tx(db);
    for (const TableDef& t : SchemaTables())
        db.ExecScript(CreateTableSql(t));
    for (const IndexDef& i : SchemaIndexes())
        db.ExecScript(CreateIndexSql(i));
    tx.Commit();
}

void CheckBusinessDatabase(Database& db)
{
    // Tables as the file names them; those an upgrade step makes an older database may lack.
    QStringList tables;
    {
        PreparedStatement st = db.Prepare(QStringLiteral("select name from sqlite_master where type='table'"));
        while (st.Step())
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 0)));
    }
    QStringList missing;
    int found = 0;
    for (const TableDef& t : SchemaTables()) {
        if (tables.contains(t.name, Qt::CaseInsensitive))
            ++found;
        else if (!MadeByUpgradeStep(t.name))
            missing << t.name;
    }
    if (found == 0)
        throw DbUnusableError(kNotBusinessDatabaseMessage.arg(db.FileName()));
    if (!missing.isEmpty()) {
        qWarning("%s lacks the tables %s", qUtf8Printable(db.FileName()), qUtf8Printable(missing.join(u", ")));
        throw DbUnusableError(kDbDamagedMessage, SQLITE_CORRUPT);
    }

    // A full check reads every page (seconds on a large file); the first and the last row of
    // every table read the pages that damage past the file's first pages shows on, in a few
    // milliseconds. Whatever damage this misses is reported as damage when a statement meets it.
    QStringList probes;
    for (const QString& t : tables) {
        QString name = t;
        name.replace(u'"', QStringLiteral("\"\""));
        probes << QStringLiteral("(select 1 from \"%1\" order by rowid limit 1)").arg(name)
               << QStringLiteral("(select 1 from \"%1\" order by rowid desc limit 1)").arg(name);
    }
    PreparedStatement st = db.Prepare(QStringLiteral("select ") + probes.join(QStringLiteral(", ")));
    while (st.Step()) {
    }
}

void WriteTemplateRows(Database& db)
{
    Transaction tx(db);
    ExecSQL(db, TSQLStatement("insert into [ver] (dbversion) values (:v:)").SetString("v", kCurrentDbVersion));

    for (int code : {10, 20, 30, 40, 50, 60, 70})
        ExecSQL(db, TSQLStatement("insert into trstype (trstype, trstypename) values (:c:, :n:)")
                        .SetInt64("c", code)
                        .SetString("n", TransactTypeName(code)));

    struct TypeRow
    {
        const char* name;
        int priceFactor;
        int stockFactor;
    };
    const TypeRow saleTypes[] = {{"매출", 1, -1}, {"환입", -1, 1}, {"기증", 0, -1},
                                 {"대여", 1, -1}, {"샘플", 0, -1}, {"지원", 0, -1}};
    const TypeRow purchaseTypes[] = {{"매입", 1, 1}, {"환출", -1, -1}, {"기증", 0, 1},
                                     {"대여", 1, 1}, {"샘플", 0, 1},   {"지원", 0, 1}};
    const auto writeTypes = [&db](const QString& table, const auto& rows) {
        for (const TypeRow& t : rows)
            ExecSQL(db, TSQLStatement(QStringLiteral("insert into %1 (%1, pricefactor, stockfactor) values (:n:, :p:, :s:)")
                                          .arg(table))
                            .SetString("n", QString::fromUtf8(t.name))
                            .SetInt64("p", t.priceFactor)
                            .SetInt64("s", t.stockFactor));
    };
    writeTypes(QStringLiteral("saletype"), saleTypes);
    writeTypes(QStringLiteral("purchasetype"), purchaseTypes);

    ExecSQL(db, TSQLStatement("insert into inoutaccount (Alias, GroupName, Name, AmountTransfer, InoutType, acct, "
                              "RefType, sysrec) values ('SYS1001', :g:, :n:, 0, 0, 2, 3, 1)")
                    .SetString("g", QStringLiteral("카드채권"))
                    .SetString("n", QStringLiteral("카드사로부터 카드매출 결제")));
    tx.Commit();
}

namespace {

// Writes a fresh SQLite file through a temporary name, so a failed build leaves no half file.
template <class Fill>
void buildFile(const QString& fileName, Fill fill)
{
    const QString temp = fileName + QStringLiteral(".tmp");
    QFile::remove(temp);
    {
        Database db;
        db.Open(temp, OpenMode::Exclusive, true);
        fill(db);
        db.ExecScript(QStringLiteral("vacuum"));
        db.Close();
    }
    QFile::remove(Database::LockFileName(temp));
    QFile::remove(fileName);
    if (!QFile::rename(temp, fileName))
        throw AppError(QStringLiteral("파일을 만들 수 없습니다: %1").arg(fileName));
}

} // namespace

void BuildTemplateFile(const QString& fileName)
{
    buildFile(fileName, [](Database& db) {
        CreateSchema(db);
        WriteTemplateRows(db);
    });
}

void BuildZipCodeFile(const QString& fileName)
{
    // A small sample made here; a complete address list can replace the file as it is.
    struct Row
    {
        const char* zipcode;
        const char* sido;
        const char* gugun;
        const char* dong;
        const char* ri;
        const char* bunji;
    };
    const Row rows[] = {
        {"100-011", "서울", "중구", "충무로1가", "", "1~20"},
        {"100-012", "서울", "중구", "충무로2가", "", ""},
        {"110-061", "서울", "종로구", "신문로1가", "", ""},
        {"135-080", "서울", "강남구", "역삼동", "", ""},
        {"135-081", "서울", "강남구", "역삼1동", "", "600~699"},
        {"137-070", "서울", "서초구", "서초동", "", ""},
        {"150-010", "서울", "영등포구", "여의도동", "", ""},
        {"157-010", "서울", "강서구", "화곡동", "", ""},
        {"400-010", "인천", "중구", "북성동1가", "", ""},
        {"411-410", "경기", "고양시 일산구", "장항동", "", ""},
        {"431-060", "경기", "안양시 동안구", "관양동", "", ""},
        {"445-850", "경기", "화성시", "봉담읍", "와우리", "1~300"},
        {"449-840", "경기", "용인시", "수지읍", "풍덕천리", ""},
        {"463-010", "경기", "성남시 분당구", "정자동", "", ""},
        {"301-010", "대전", "중구", "은행동", "", ""},
        {"305-340", "대전", "유성구", "도룡동", "", ""},
        {"361-010", "충북", "청주시 흥덕구", "복대동", "", ""},
        {"330-020", "충남", "천안시", "성정동", "", ""},
        {"500-010", "광주", "동구", "금남로1가", "", ""},
        {"560-010", "전북", "전주시 완산구", "중앙동1가", "", ""},
        {"534-800", "전남", "무안군", "삼향면", "남악리", ""},
        {"700-010", "대구", "중구", "동인동1가", "", ""},
        {"790-010", "경북", "포항시 북구", "대흥동", "", ""},
        {"600-010", "부산", "중구", "중앙동1가", "", ""},
        {"612-020", "부산", "해운대구", "우동", "", ""},
        {"680-010", "울산", "중구", "학성동", "", ""},
        {"641-010", "경남", "창원시", "신월동", "", ""},
        {"200-010", "강원", "춘천시", "중앙로1가", "", ""},
        {"690-010", "제주", "제주시", "일도1동", "", ""},
        {"697-010", "제주", "서귀포시", "서귀동", "", ""},
    };
    buildFile(fileName, [&rows](Database& db) {
        Transaction tx(db);
        db.ExecScript(QStringLiteral("create table zipcode (zipcode TEXT COLLATE NOCASE, sido TEXT COLLATE NOCASE, "
                                     "gugun TEXT COLLATE NOCASE, dong TEXT COLLATE NOCASE, ri TEXT COLLATE NOCASE, "
                                     "bunji TEXT COLLATE NOCASE, seq INTEGER)"));
        int seq = 0;
        for (const Row& r : rows)
            ExecSQL(db, TSQLStatement("insert into zipcode values (:z:, :s:, :g:, :d:, :r:, :b:, :q:)")
                            .SetString("z", QString::fromUtf8(r.zipcode))
                            .SetString("s", QString::fromUtf8(r.sido))
                            .SetString("g", QString::fromUtf8(r.gugun))
                            .SetString("d", QString::fromUtf8(r.dong))
                            .SetString("r", QString::fromUtf8(r.ri))
                            .SetString("b", QString::fromUtf8(r.bunji))
                            .SetInt64("q", ++seq));
        tx.Commit();
    });
}
