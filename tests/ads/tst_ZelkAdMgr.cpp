#include <QTest>
class TestZelkAdMgr : public QObject { Q_OBJECT };
QTEST_MAIN(TestZelkAdMgr)
#include "tst_ZelkAdMgr.moc"
