/*
** The row sampler of the grid's position index: it walks a rowid table's
** b-tree leaf page by leaf page, as the engine's own COUNT(*) does, adding
** up the cells of each leaf and reading the row identifier of only the
** cells it samples, so that counting and sampling a table cost about what
** counting it costs. Nothing is written.
**
** A step walks at most nLeafMax leaf pages from the row after iAfter (or
** from the first row) inside a read transaction of its own unless one is
** open already, and leaves no cursor or transaction open: the caller
** resumes with the last row identifier walked. Positions count on from
** *pnRow. The step refuses (SQLITE_SCHEMA) when the schema this connection
** knows is not the file's, so that it never walks a b-tree by a stale root
** page; the caller then counts another way.
*/
int mbRowSampleStep(
  sqlite3 *db, const char *zDb, const char *zTable,
  int bFromStart, sqlite3_int64 iAfter, sqlite3_int64 period, int nLeafMax,
  void (*xSample)(void*, sqlite3_int64, sqlite3_int64), void *pArg,
  sqlite3_int64 *pnRow, sqlite3_int64 *piLast, int *pbDone
){
  int rc = SQLITE_OK;
  int iDb, res = 0, began = 0, leaves = 0;
  Table *pTab;
  Btree *pBt;
  BtCursor *pCur = 0;
  char *zErr = 0;

  *pbDone = 0;
  if( period<=0 || nLeafMax<=0 ) return SQLITE_MISUSE;
  sqlite3_mutex_enter(db->mutex);
  rc = sqlite3Init(db, &zErr);
  sqlite3DbFree(db, zErr);
  if( rc!=SQLITE_OK ) goto done_unlocked;
  iDb = sqlite3FindDbName(db, zDb);
  pTab = iDb<0 ? 0 : sqlite3FindTable(db, zTable, db->aDb[iDb].zDbSName);
  if( pTab==0 || !IsOrdinaryTable(pTab) || !HasRowid(pTab) ){
    rc = SQLITE_ERROR;
    goto done_unlocked;
  }
  pBt = db->aDb[iDb].pBt;
  sqlite3BtreeEnterAll(db);
  if( sqlite3BtreeTxnState(pBt)==SQLITE_TXN_NONE ){
    rc = sqlite3BtreeBeginTrans(pBt, 0, 0);
    if( rc!=SQLITE_OK ) goto done;
    began = 1;
  }
  {
    int cookie = 0;
    sqlite3BtreeGetMeta(pBt, BTREE_SCHEMA_VERSION, (u32*)&cookie);
    if( cookie!=db->aDb[iDb].pSchema->schema_cookie ){ rc = SQLITE_SCHEMA; goto done; }
  }
  rc = sqlite3BtreeLockTable(pBt, pTab->tnum, 0);
  if( rc!=SQLITE_OK ) goto done;
  pCur = (BtCursor*)sqlite3MallocZero(sqlite3BtreeCursorSize());
  if( pCur==0 ){ rc = SQLITE_NOMEM; goto done; }
  sqlite3BtreeCursorZero(pCur);
  rc = sqlite3BtreeCursor(pBt, pTab->tnum, 0, 0, pCur);
  if( rc!=SQLITE_OK ) goto done;

  if( bFromStart ){
    rc = sqlite3BtreeFirst(pCur, &res);
    if( rc==SQLITE_OK && res ){ *pbDone = 1; goto done; }  /* an empty table */
  }else{
    rc = sqlite3BtreeTableMoveto(pCur, iAfter, 0, &res);
    if( rc==SQLITE_OK && pCur->eState!=CURSOR_VALID ){ *pbDone = 1; goto done; }
    if( rc==SQLITE_OK && res<=0 ) rc = sqlite3BtreeNext(pCur, 0);
  }
  while( rc==SQLITE_OK && leaves<nLeafMax ){
    MemPage *pPage = pCur->pPage;
    int n = pPage->nCell;
    int ix = pCur->ix;
    sqlite3_int64 first = *pnRow;
    sqlite3_int64 next = ((first + period - 1) / period) * period;   /* the next sampled position */
    if( !pPage->leaf || !pPage->intKey || ix>=n ){ rc = SQLITE_CORRUPT_BKPT; break; }
    for(; next < first + (n - ix); next += period){
      pCur->ix = (u16)(ix + (next - first));
      pCur->info.nSize = 0;
      pCur->curFlags &= ~(BTCF_ValidNKey|BTCF_ValidOvfl);
      xSample(pArg, next, sqlite3BtreeIntegerKey(pCur));
    }
    pCur->ix = (u16)(n - 1);
    pCur->info.nSize = 0;
    pCur->curFlags &= ~(BTCF_ValidNKey|BTCF_ValidOvfl);
    *piLast = sqlite3BtreeIntegerKey(pCur);
    *pnRow = first + (n - ix);
    leaves++;
    rc = sqlite3BtreeNext(pCur, 0);
  }
  if( rc==SQLITE_DONE ){
    *pbDone = 1;
    rc = SQLITE_OK;
  }

done:
  if( pCur ){
    sqlite3BtreeCloseCursor(pCur);
    sqlite3_free(pCur);
  }
  if( began ){
    int rc2 = sqlite3BtreeCommit(pBt);
    if( rc==SQLITE_OK ) rc = rc2;
  }
  sqlite3BtreeLeaveAll(db);
done_unlocked:
  sqlite3_mutex_leave(db->mutex);
  return rc;
}
