/*
** The codec parts that need the engine's internals: the key and re-key
** entry points, CodecAttach, and the queries of the connection layer. This
** file is included by engine.c after sqlite3.c, so it sees the engine's
** static b-tree, pager and vacuum operations. The shim and the contexts
** behind the mbc_ functions are in crypto/codec/.
**
** Every function here returns an engine result code and sets the engine's
** error on the connection where the result is not SQLITE_OK.
*/
#include "crypto/codec/codec_bridge.h"

#define CODEC_ERROR_PASSWORD 1603

/* The b-tree and the file of database iDb, or 0. */
static Btree *codecBtree(sqlite3 *db, int iDb, sqlite3_file **pFile){
  Btree *pBt;
  if( db==0 || iDb<0 || iDb>=db->nDb ) return 0;
  pBt = db->aDb[iDb].pBt;
  if( pBt && pFile ) *pFile = sqlite3PagerFile(sqlite3BtreePager(pBt));
  return pBt;
}

#define CODEC_ERROR_NOT_ENCRYPTED 1604

/*
** Gives database iDb the key K of n bytes. A file that already has a
** context keeps it when K is the key in force and fails with the codec
** error 1603 otherwise. Without a key nothing happens. An in-memory
** database gets no codec. Runs under the attach lock.
**
** A failure either sets the file context's codec error, or sets the
** engine's error on db; in the second case *pCode (when given) receives the
** codec code of that error, 0 when it is not one.
*/
static int CodecAttach(sqlite3 *db, int iDb, const void *zKey, int nKey, int *pCode){
  int rc = SQLITE_OK;
  sqlite3_file *f = 0;
  Btree *pBt;
  void *ctx;
  int ps;
  char zErr[256];

  mbc_lock();
  pBt = codecBtree(db, iDb, &f);
  if( pBt==0 ){
    mbc_unlock();
    return SQLITE_OK;
  }
  sqlite3BtreeEnter(pBt);
  ps = sqlite3BtreeGetPageSize(pBt);
  ctx = mbc_context(f);
  if( ctx ){
    int same;
    mbc_set_page_size(ctx, ps);
    same = mbc_compare_read_key(ctx, zKey, zKey ? nKey : 0);
    if( same>=0 ){
      if( same==0 ){
        mbc_set_error(ctx, CODEC_ERROR_PASSWORD, "Invalid password is specified");
        rc = SQLITE_ERROR;
      }
      goto attach_done;
    }
  }
  if( zKey==0 || nKey<=0 || !mbc_is_codec_file(f) ) goto attach_done;
  /* A plain file whose pages are already in use (read by this connection, or
  ** shared with another one through the shared cache) cannot take a key:
  ** the cached pages were never decrypted, so nothing would fail, and pages
  ** written from then on would be encrypted beside plain ones. */
  if( mbc_stored_is_plain(f)
   && (sqlite3PcachePagecount(sqlite3BtreePager(pBt)->pPCache)>0 || pBt->pBt->nRef>1) ){
    sqlite3ErrorWithMsg(db, SQLITE_ERROR, "Cipher: DB is not encrypted");
    if( pCode ) *pCode = CODEC_ERROR_NOT_ENCRYPTED;
    rc = SQLITE_ERROR;
    goto attach_done;
  }
  ctx = mbc_attach(f, ps, zKey, nKey, 0, zErr, (int)sizeof(zErr));
  if( ctx==0 ){
    sqlite3ErrorWithMsg(db, SQLITE_ERROR, "Cipher: %s", zErr);
    rc = SQLITE_ERROR;
    goto attach_done;
  }
  /* A new file takes this reserve when its first page is written; an
  ** existing file keeps the values of its header. */
  sqlite3BtreeSetPageSize(pBt, ps, mbc_reserve(ctx, 0), 0);

attach_done:
  sqlite3BtreeLeave(pBt);
  mbc_unlock();
  return rc;
}

SQLITE_API int sqlite3_key(sqlite3 *db, const void *pKey, int nKey){
  if( db==0 ) return SQLITE_ERROR;
  if( pKey==0 || nKey<=0 ){
    sqlite3ErrorWithMsg(db, SQLITE_ERROR, "Cipher: Password must be not empty");
    return SQLITE_ERROR;
  }
  return CodecAttach(db, 0, pKey, nKey, 0);
}

SQLITE_API int sqlite3_key_v2(sqlite3 *db, const char *zDb, const void *pKey, int nKey){
  (void)zDb; (void)pKey; (void)nKey;
  if( db ) sqlite3ErrorWithMsg(db, SQLITE_ERROR, "Cipher: sqlite3_key_v2 is not supported");
  return SQLITE_ERROR;
}

SQLITE_API int sqlite3_rekey_v2(sqlite3 *db, const char *zDb, const void *pKey, int nKey){
  (void)zDb; (void)pKey; (void)nKey;
  if( db ) sqlite3ErrorWithMsg(db, SQLITE_ERROR, "Cipher: sqlite3_rekey_v2 is not supported");
  return SQLITE_ERROR;
}

/* The activation entry of encryption extensions: nothing to activate. */
SQLITE_API void sqlite3_activate_see(const char *zPassPhrase){
  (void)zPassPhrase;
}

/* The codec context of database iDb of db, or 0. */
static void *codecContextOf(sqlite3 *db, int iDb){
  sqlite3_file *f = 0;
  if( codecBtree(db, iDb, &f)==0 ) return 0;
  return mbc_context(f);
}

static void *codecMainContext(sqlite3 *db){
  return codecContextOf(db, 0);
}

/*
** The key of database iDb's read slot: *ppKey and *pnKey get its bytes
** (owned by the context) and length, or 0 and 0 when the file has no codec
** or no key.
*/
static void CodecGetKey(sqlite3 *db, int iDb, const void **ppKey, int *pnKey){
  void *ctx = codecContextOf(db, iDb);
  *pnKey = 0;
  *ppKey = ctx ? mbc_read_key(ctx, pnKey) : 0;
}

/*
** Codec errors raised inside an ATTACH. The attached file's context, which
** held the error, is freed when the failed ATTACH closes the file, so the
** code is kept here for the connection, together with the message the
** ATTACH failed with. It counts only while the connection's error is still
** that message: any later call that succeeds or fails otherwise makes it
** stale, and so does a connection that reuses the address of a closed one.
** Slots are reused oldest first. Guarded by the attach lock.
*/
#define CODEC_ATTACH_FAULTS 8
static struct CodecAttachFault {
  sqlite3 *db;
  int code;
  char zText[256];
} codecAttachFaults[CODEC_ATTACH_FAULTS];
static int codecAttachFaultNext = 0;

static void codecForgetAttachFault(sqlite3 *db){
  int i;
  mbc_lock();
  for(i=0; i<CODEC_ATTACH_FAULTS; i++){
    if( codecAttachFaults[i].db==db ) codecAttachFaults[i].db = 0;
  }
  mbc_unlock();
}

static void codecNoteAttachFault(sqlite3 *db, int code, const char *zText){
  struct CodecAttachFault *p;
  codecForgetAttachFault(db);
  mbc_lock();
  p = &codecAttachFaults[codecAttachFaultNext];
  codecAttachFaultNext = (codecAttachFaultNext+1) % CODEC_ATTACH_FAULTS;
  p->db = db;
  p->code = code;
  sqlite3_snprintf((int)sizeof(p->zText), p->zText, "%s", zText);
  mbc_unlock();
}

/* The connection's current error text when it is a failed ATTACH's codec
** error, with its code in *pCode; else 0. */
static const char *codecAttachFaultOf(sqlite3 *db, int *pCode){
  const char *zErr = sqlite3_errmsg(db);
  const char *z = 0;
  int i;
  mbc_lock();
  for(i=0; i<CODEC_ATTACH_FAULTS; i++){
    if( codecAttachFaults[i].db==db && strcmp(codecAttachFaults[i].zText, zErr)==0 ){
      if( pCode ) *pCode = codecAttachFaults[i].code;
      z = zErr;
      break;
    }
  }
  mbc_unlock();
  return z;
}

/*
** Whether a[0..n), the start of a schema table's row, begins its record
** with a type the engine writes there: "table", "index", "view" or
** "trigger" as text.
*/
static int codecIsSchemaRow(const u8 *a, u32 n){
  static const char *const azType[] = { "table", "index", "view", "trigger" };
  u32 nHdr, iType, nText;
  int i, k;
  if( n<2 ) return 0;
  i = getVarint32(a, nHdr);
  if( nHdr<2 || nHdr>n || (u32)i>=nHdr ) return 0;
  getVarint32(&a[i], iType);
  if( iType<13 || (iType&1)==0 ) return 0;
  nText = (iType-13)/2;
  if( nHdr+nText>n ) return 0;
  for(k=0; k<(int)(sizeof(azType)/sizeof(azType[0])); k++){
    if( strlen(azType[k])==nText && memcmp(&a[nHdr], azType[k], nText)==0 ) return 1;
  }
  return 0;
}

/*
** Reads the first row of the schema table of b-tree pBt, which holds a read
** transaction: the engine checks page 1 (and the pages down to the first
** leaf) as b-tree pages on the way, and the row must begin as a schema row
** does, else SQLITE_CORRUPT. An empty file, or one without tables, passes.
*/
static int codecReadSchemaRoot(Btree *pBt){
  BtCursor *pCur = (BtCursor*)sqlite3MallocZero(sqlite3BtreeCursorSize());
  int rc, res = 0;
  if( pCur==0 ) return SQLITE_NOMEM_BKPT;
  sqlite3BtreeCursorZero(pCur);
  rc = sqlite3BtreeCursor(pBt, SCHEMA_ROOT, 0, 0, pCur);
  if( rc==SQLITE_OK ) rc = sqlite3BtreeFirst(pCur, &res);
  if( rc==SQLITE_OK && res==0 ){
    u32 n = 0;
    const u8 *a;
    sqlite3BtreePayloadSize(pCur);  /* reads the cell's sizes, which the fetch uses */
    a = (const u8*)sqlite3BtreePayloadFetch(pCur, &n);
    if( !codecIsSchemaRow(a, n) ) rc = SQLITE_CORRUPT_BKPT;
  }
  sqlite3BtreeCloseCursor(pCur);
  sqlite3_free(pCur);
  return rc;
}

/*
** Reads page 1 of database iDb through its pager when the file has a
** codec, and the first row of its schema, so that a key that does not read
** the file fails here: with the codec's error, which the context then
** holds (a wrong key in the authenticated mode; a key of another algorithm
** than the file's, whose reserve the file's header does not hold), or,
** where the cipher cannot tell (a wrong password in the counter and block
** modes), with the engine's finding that page 1 is no b-tree page. Returns
** that failure's result code; the engine's own reading of the schema would
** fail on the same page, but report only that it could not open the file.
** Nothing is written.
*/
static int codecReadFirstPage(sqlite3 *db, int iDb){
  sqlite3_file *f = 0;
  Btree *pBt = codecBtree(db, iDb, &f);
  void *ctx;
  int rc, rc2;
  if( pBt==0 || (ctx = mbc_context(f))==0 ) return SQLITE_OK;
  sqlite3BtreeEnter(pBt);
  rc = sqlite3BtreeBeginTrans(pBt, 0, 0);
  if( rc==SQLITE_OK ){
    if( sqlite3BtreeLastPage(pBt)>0 && sqlite3BtreeGetReserveNoMutex(pBt)!=mbc_reserve(ctx, 0) ){
      mbc_set_error(ctx, CODEC_ERROR_PASSWORD, "Invalid password is specified or DB is corrupted");
      rc = SQLITE_IOERR_DATA;
    }else{
      rc = codecReadSchemaRoot(pBt);
    }
    rc2 = sqlite3BtreeCommit(pBt);
    if( rc==SQLITE_OK ) rc = rc2;
  }
  sqlite3BtreeLeave(pBt);
  return rc;
}

/*
** The schema a running VACUUM copies, as the index of its database: the
** P1 of the OP_Vacuum in the program of the statement that runs it. That
** statement is the connection's one running statement with such an op (a
** VACUUM refuses to start beside any other running statement; the ATTACH
** it runs itself holds none). 0, the main database, when no VACUUM runs.
*/
static int codecVacuumSource(sqlite3 *db){
  Vdbe *v;
  int i;
  for(v=db->pVdbe; v; v=v->pVNext){
    if( v->eVdbeState!=VDBE_RUN_STATE ) continue;
    for(i=0; i<v->nOp; i++){
      if( v->aOp[i].opcode==OP_Vacuum ) return v->aOp[i].p1;
    }
  }
  return 0;
}

/*
** The database whose key a new file attached without a KEY clause takes:
** the schema a running VACUUM INTO copies when that is a file, else main.
*/
static int codecKeySource(sqlite3 *db){
  sqlite3_file *f = 0;
  int iSrc;
  if( (db->mDbFlags & DBFLAG_Vacuum)==0 ) return 0;
  iSrc = codecVacuumSource(db);
  if( codecBtree(db, iSrc, &f)==0 || !mbc_is_codec_file(f) ) return 0;
  return iSrc;
}

/*
** The engine's ATTACH calls this (engine/sqlite-attach-hook.patch) once the
** attached b-tree of database iDb is open, before its schema is read. pKey
** is the KEY clause's value (nKey bytes; KEY '' gives an empty key and a
** plain file), or 0 without a KEY clause: then the main database's key is
** used when it has one or the main file has reserved bytes, so that nothing
** the connection copies out of an encrypted file lands in a plain one.
** VACUUM INTO attaches its output this way too, and the copy takes the key
** of the schema it copies (algorithm and password; a plain file gives a
** plain copy), with its own fresh salt. A schema held in memory (an
** attached ":memory:") has no key of its own and may hold rows taken from
** the main file: its copy takes the main key. The plain VACUUM attaches a
** temporary database, which never gets a codec.
**
** On failure the message goes to *pzErrDyn for the ATTACH to report, and a
** codec error's code is kept for CodecLastError. No message ever holds the
** key.
*/
static int mbCodecAttachHook(sqlite3 *db, int iDb, const void *pKey, int nKey, char **pzErrDyn){
  const char *zText;
  const char *zCause = 0;  /* the engine's text for a failure without a message */
  void *ctx;
  int code = 0;
  int rc;

  codecForgetAttachFault(db);
  if( pKey==0 ){
    const int iSrc = codecKeySource(db);
    Btree *pSrc = db->aDb[iSrc].pBt;
    CodecGetKey(db, iSrc, &pKey, &nKey);
    if( nKey==0 && (pSrc==0 || sqlite3BtreeGetRequestedReserve(pSrc)<=0) ){
      return SQLITE_OK;
    }
  }
  rc = CodecAttach(db, iDb, pKey, nKey, &code);
  /* VACUUM's own ATTACH is left to the vacuum: it refuses an output file
  ** with content itself. */
  if( rc==SQLITE_OK && (db->mDbFlags & DBFLAG_Vacuum)==0 ){
    rc = codecReadFirstPage(db, iDb);
    if( rc!=SQLITE_OK ) zCause = sqlite3ErrStr(rc);
  }
  if( rc==SQLITE_OK ) return SQLITE_OK;

  ctx = codecContextOf(db, iDb);
  zText = ctx ? mbc_error(ctx, &code) : 0;
  if( zText==0 ) zText = zCause ? zCause : sqlite3_errmsg(db);
  *pzErrDyn = sqlite3MPrintf(db, "%s", zText);
  if( code ) codecNoteAttachFault(db, code, zText);
  return rc;
}

SQLITE_API const char *CodecCipherName(sqlite3 *db){
  void *ctx = codecMainContext(db);
  return ctx ? mbc_cipher_name(ctx) : 0;
}

/*
** The connection's codec error: a failed ATTACH's when that is the
** connection's current error, else the first that a database's context
** holds, the main database's first, then the attached ones in order.
*/
SQLITE_API int CodecLastError(sqlite3 *db, const char **pzText, int *pnText, int *pCode){
  const char *z = 0;
  int i;
  if( db ){
    z = codecAttachFaultOf(db, pCode);
    for(i=0; z==0 && i<db->nDb; i++){
      void *ctx = codecContextOf(db, i);
      if( ctx ) z = mbc_error(ctx, pCode);
    }
  }
  if( pzText ) *pzText = z;
  if( pnText ) *pnText = z ? (int)strlen(z) : 0;
  return z!=0;
}

/*
** The calling thread's finishing gate (CodecSetFinishGate), asked once by a
** whole-file rewrite at the point past which it cannot be undone. Kept per
** thread, as the re-key progress sink is. A cancel that came as an
** interrupt before that point counts as a refusal.
*/
static _Thread_local int (*codecFinishGate)(void*) = 0;
static _Thread_local void *codecFinishArg = 0;

SQLITE_API void CodecSetFinishGate(int (*xGate)(void*), void *pArg){
  codecFinishGate = xGate;
  codecFinishArg = xGate ? pArg : 0;
}

static int codecMayFinish(sqlite3 *db){
  if( AtomicLoad(&db->u1.isInterrupted) ) return 0;
  return codecFinishGate ? codecFinishGate(codecFinishArg) : 1;
}

/*
** The engine's vacuum with one difference: the rebuilt file takes nRes
** reserved bytes per page, where the engine's own VACUUM would carry over
** the larger of the old reserve and the requested one (so it can raise the
** reserve but never lower it). Only the main database; the page size stays.
** Like VACUUM it refuses inside a transaction and while statements run.
**
** The content is copied into a temporary database (in memory unless the
** connection chose file temp storage), and then back over the main file
** page by page inside one write transaction of the main b-tree, so a crash
** leaves a journal that restores the old file.
*/
static int codecVacuumWithReserve(sqlite3 *db, int nRes, char **pzErrMsg){
  int rc = SQLITE_OK;
  Btree *pMain = db->aDb[0].pBt;
  Btree *pTemp = 0;
  Db *pDb = 0;
  u64 savedFlags = db->flags;
  u32 savedDbFlags = db->mDbFlags;
  i64 savedChange = db->nChange;
  i64 savedTotalChange = db->nTotalChange;
  u8 savedTrace = db->mTrace;
  int nDb = db->nDb;
  int pageSize;

  if( !db->autoCommit ){
    sqlite3SetString(pzErrMsg, db, "cannot VACUUM from within a transaction");
    return SQLITE_ERROR;
  }
  if( db->nVdbeActive>0 ){
    sqlite3SetString(pzErrMsg, db, "cannot VACUUM - SQL statements in progress");
    return SQLITE_ERROR;
  }
  db->flags |= SQLITE_WriteSchema | SQLITE_IgnoreChecks;
  db->mDbFlags |= DBFLAG_PreferBuiltin | DBFLAG_Vacuum;
  db->flags &= ~(u64)(SQLITE_ForeignKeys | SQLITE_ReverseOrder | SQLITE_Defensive | SQLITE_CountRows);
  db->mTrace = 0;

  rc = execSql(db, pzErrMsg, "ATTACH '' AS vacuum_db");
  if( rc!=SQLITE_OK ) goto vacuum_done;
  pDb = &db->aDb[nDb];
  pTemp = pDb->pBt;
  sqlite3BtreeSetCacheSize(pTemp, db->aDb[0].pSchema->cache_size);
  sqlite3BtreeSetSpillSize(pTemp, sqlite3BtreeSetSpillSize(pMain, 0));
  sqlite3BtreeSetPagerFlags(pTemp, PAGER_SYNCHRONOUS_OFF|PAGER_CACHESPILL);

  rc = execSql(db, pzErrMsg, "BEGIN");
  if( rc!=SQLITE_OK ) goto vacuum_done;
  rc = sqlite3BtreeBeginTrans(pMain, 2, 0);
  if( rc!=SQLITE_OK ) goto vacuum_done;
  pageSize = sqlite3BtreeGetPageSize(pMain);
  if( sqlite3BtreeSetPageSize(pTemp, pageSize, nRes, 0) || db->mallocFailed ){
    rc = SQLITE_NOMEM_BKPT;
    goto vacuum_done;
  }
  sqlite3BtreeSetAutoVacuum(pTemp, sqlite3BtreeGetAutoVacuum(pMain));

  /* The tables and indexes of main, created empty in vacuum_db. */
  db->init.iDb = nDb;
  rc = execSql(db, pzErrMsg,
      "SELECT sql FROM main.sqlite_schema WHERE type='table' AND name<>'sqlite_sequence'"
      " AND coalesce(rootpage,1)>0");
  if( rc==SQLITE_OK ){
    rc = execSql(db, pzErrMsg, "SELECT sql FROM main.sqlite_schema WHERE type='index'");
  }
  db->init.iDb = 0;
  if( rc!=SQLITE_OK ) goto vacuum_done;

  /* Their rows. */
  rc = execSql(db, pzErrMsg,
      "SELECT 'INSERT INTO vacuum_db.'||quote(name)||' SELECT*FROM main.'||quote(name)"
      " FROM vacuum_db.sqlite_schema WHERE type='table' AND coalesce(rootpage,1)>0");
  db->mDbFlags &= ~DBFLAG_Vacuum;
  if( rc!=SQLITE_OK ) goto vacuum_done;

  /* Objects without storage: their schema rows as they are. */
  rc = execSql(db, pzErrMsg,
      "INSERT INTO vacuum_db.sqlite_schema SELECT*FROM main.sqlite_schema"
      " WHERE type IN('view','trigger') OR(type='table' AND rootpage=0)");
  if( rc!=SQLITE_OK ) goto vacuum_done;

  {
    /* Meta values carried over; the schema cookie moves on by one. */
    static const unsigned char aMeta[] = {
      BTREE_SCHEMA_VERSION, 1, BTREE_DEFAULT_CACHE_SIZE, 0, BTREE_TEXT_ENCODING, 0,
      BTREE_USER_VERSION, 0, BTREE_APPLICATION_ID, 0,
    };
    u32 meta;
    int i;
    for(i=0; i<(int)sizeof(aMeta); i+=2){
      sqlite3BtreeGetMeta(pMain, aMeta[i], &meta);
      rc = sqlite3BtreeUpdateMeta(pTemp, aMeta[i], meta+aMeta[i+1]);
      if( rc!=SQLITE_OK ) goto vacuum_done;
    }
  }
  /* The copy back cannot be interrupted: past this point the rebuild runs
  ** to its end. */
  if( !codecMayFinish(db) ){
    rc = SQLITE_INTERRUPT;
    goto vacuum_done;
  }
  rc = sqlite3BtreeCopyFile(pMain, pTemp);
  if( rc!=SQLITE_OK ) goto vacuum_done;
  rc = sqlite3BtreeCommit(pTemp);
  if( rc!=SQLITE_OK ) goto vacuum_done;
  sqlite3BtreeSetAutoVacuum(pMain, sqlite3BtreeGetAutoVacuum(pTemp));

  /* The main b-tree takes the new reserve now; its header already holds it
  ** and is read again at the next transaction. */
  sqlite3BtreeEnter(pMain);
  pMain->pBt->nReserveWanted = (u8)nRes;
  pMain->pBt->usableSize = pMain->pBt->pageSize - (u32)nRes;
  pMain->pBt->btsFlags |= BTS_PAGESIZE_FIXED;
  sqlite3BtreeLeave(pMain);

vacuum_done:
  db->init.iDb = 0;
  db->mDbFlags = savedDbFlags;
  db->flags = savedFlags;
  db->nChange = savedChange;
  db->nTotalChange = savedTotalChange;
  db->mTrace = savedTrace;
  db->autoCommit = 1;
  if( pDb ){
    sqlite3BtreeClose(pDb->pBt);
    pDb->pBt = 0;
    pDb->pSchema = 0;
  }
  sqlite3ResetAllSchemasOfConnection(db);
  return rc;
}

/*
** Rebuilds the main file with nRes reserved bytes per page: the page size
** stays, every page goes through the shim under the write key.
*/
static int ChangeReserve(sqlite3 *db, int nRes){
  Btree *pMain = db->aDb[0].pBt;
  char *zErr = 0;
  int rc;
  sqlite3BtreeEnter(pMain);
  db->nextPagesize = sqlite3BtreeGetPageSize(pMain);
  pMain->pBt->btsFlags &= ~BTS_PAGESIZE_FIXED;
  sqlite3BtreeSetPageSize(pMain, db->nextPagesize, nRes, 0);
  sqlite3BtreeLeave(pMain);
  rc = codecVacuumWithReserve(db, nRes, &zErr);
  db->nextPagesize = 0;
  if( rc!=SQLITE_OK ){
    if( zErr ) sqlite3ErrorWithMsg(db, rc, "%s", zErr);
    else sqlite3Error(db, rc);
  }
  sqlite3DbFree(db, zErr);
  return rc;
}

/*
** VACUUM of the main database through the rebuild above, keeping the
** file's reserve; see CodecVacuum in Engine.h. The engine's own VACUUM
** copies the rebuilt content back without looking at an interrupt, so a
** cancel there would be accepted and then ignored; here the finishing gate
** is asked first.
*/
SQLITE_API int CodecVacuum(sqlite3 *db){
  Btree *pMain;
  char *zErr = 0;
  int rc;
  if( db==0 || db->nDb<1 || (pMain = db->aDb[0].pBt)==0 ) return SQLITE_MISUSE;
  sqlite3BtreeEnter(pMain);
  db->nextPagesize = 0;
  sqlite3BtreeLeave(pMain);
  rc = codecVacuumWithReserve(db, sqlite3BtreeGetRequestedReserve(pMain), &zErr);
  if( rc!=SQLITE_OK ){
    /* Stopped before the copy back: the main b-tree's write transaction
    ** still stands, with nothing written. */
    if( sqlite3BtreeTxnState(pMain)!=SQLITE_TXN_NONE ){
      sqlite3BtreeRollback(pMain, SQLITE_ABORT_ROLLBACK, 0);
    }
    if( zErr ) sqlite3ErrorWithMsg(db, rc, "%s", zErr);
    else sqlite3Error(db, rc);
  }else{
    sqlite3Error(db, SQLITE_OK);
  }
  sqlite3DbFree(db, zErr);
  return rc;
}

/*
** The calling thread's re-key progress sink (CodecSetRekeyProgress). Kept
** per thread: a re-key runs on the thread that calls sqlite3_rekey, and the
** engine has no per-connection slot for it.
*/
static _Thread_local void (*codecProgressFn)(void*, unsigned int, unsigned int) = 0;
static _Thread_local void *codecProgressArg = 0;

SQLITE_API void CodecSetRekeyProgress(void (*xProgress)(void*, unsigned int, unsigned int),
                                      void *pArg){
  codecProgressFn = xProgress;
  codecProgressArg = xProgress ? pArg : 0;
}

/* Pages rewritten between two reports to the progress sink. */
#define CODEC_PAGES_PER_REPORT 256

/*
** Rewrites every page of the main database inside one write transaction,
** skipping the page that holds the lock byte. Returns the first failure;
** sqlite3_interrupt() stops the loop with SQLITE_INTERRUPT, and the caller
** rolls the transaction back.
*/
static int codecRewriteAllPages(sqlite3 *db, Btree *pBt){
  Pager *pPager = sqlite3BtreePager(pBt);
  int rc = sqlite3BtreeBeginTrans(pBt, 1, 0);
  int nPage = 0;
  Pgno pgLock, i;
  if( rc!=SQLITE_OK ) return rc;
  sqlite3PagerPagecount(pPager, &nPage);
  pgLock = PENDING_BYTE_PAGE(pBt->pBt);
  for(i=1; rc==SQLITE_OK && i<=(Pgno)nPage; i++){
    DbPage *pPage = 0;
    if( i%CODEC_PAGES_PER_REPORT==0 ){
      if( codecProgressFn ) codecProgressFn(codecProgressArg, i, (unsigned int)nPage);
      if( AtomicLoad(&db->u1.isInterrupted) ){
        rc = SQLITE_INTERRUPT;
        break;
      }
    }
    if( i==pgLock ) continue;
    rc = sqlite3PagerGet(pPager, i, &pPage, 0);
    if( rc==SQLITE_OK ){
      rc = sqlite3PagerWrite(pPage);
      sqlite3PagerUnref(pPage);
    }
  }
  if( rc==SQLITE_OK && !codecMayFinish(db) ) rc = SQLITE_INTERRUPT;
  if( rc==SQLITE_OK ) rc = sqlite3BtreeCommit(pBt);
  if( rc==SQLITE_OK && codecProgressFn ){
    codecProgressFn(codecProgressArg, (unsigned int)nPage, (unsigned int)nPage);
  }
  return rc;
}

/*
** Whole-file rewrites (a re-key, a change of reserve, the sweep's VACUUM)
** run with the main database at synchronous FULL, whatever the connection
** chose for its ordinary statements: the journal reaches the disk before
** the file is overwritten, and the file before the journal goes. Otherwise
** a power cut part way could leave a half rewritten file with no journal
** to restore it, and then no password opens it. codecDurable is 0 only in
** tests that show what the rewrites lose without it.
*/
static int codecDurable = 1;

SQLITE_API void CodecSetDurableRewrites(int on){
  codecDurable = on;
}

static void codecSetMainSync(sqlite3 *db, u8 level){
  Db *pDb = &db->aDb[0];
  pDb->safety_level = level;
  if( pDb->pBt ){
    sqlite3BtreeSetPagerFlags(pDb->pBt, level | (db->flags & PAGER_FLAGS_MASK));
  }
}

SQLITE_API int CodecDurableBegin(sqlite3 *db){
  int old;
  if( db==0 || db->nDb<1 ) return -1;
  old = db->aDb[0].safety_level;
  if( codecDurable && old<PAGER_SYNCHRONOUS_FULL ) codecSetMainSync(db, PAGER_SYNCHRONOUS_FULL);
  return old;
}

SQLITE_API void CodecDurableEnd(sqlite3 *db, int level){
  if( db==0 || db->nDb<1 || level<0 ) return;
  if( db->aDb[0].safety_level!=(u8)level ) codecSetMainSync(db, (u8)level);
}

/*
** Re-keys the main database; see sqlite3_rekey. Runs with an on-disk
** rollback journal (or the WAL): a journal kept in memory, or none, would
** hold images that a failed re-key puts back under the wrong key.
*/
static int codecRekey(sqlite3 *db, Btree *pBt, sqlite3_file *f, const void *zKey, int nKey);

SQLITE_API int sqlite3_rekey(sqlite3 *db, const void *zKey, int nKey){
  sqlite3_file *f = 0;
  Btree *pBt;
  Pager *pPager;
  int eMode, rc, sync;

  if( db==0 ) return SQLITE_ERROR;
  pBt = codecBtree(db, 0, &f);
  if( pBt==0 ) return SQLITE_OK;
  if( zKey==0 || nKey<0 ) nKey = 0;
  if( mbc_context(f)==0 && nKey==0 ) return SQLITE_OK;  /* a plain file stays plain */
  /* The re-key commits its own transaction: it must not take over one the
  ** connection has open, nor run beside statements in progress. */
  if( !db->autoCommit || db->nVdbeActive>0 || sqlite3BtreeTxnState(pBt)!=SQLITE_TXN_NONE ){
    sqlite3ErrorWithMsg(db, SQLITE_ERROR,
        "Cipher: cannot change the DB password within a transaction");
    return SQLITE_ERROR;
  }
  pPager = sqlite3BtreePager(pBt);
  eMode = sqlite3PagerGetJournalMode(pPager);
  if( eMode==PAGER_JOURNALMODE_MEMORY || eMode==PAGER_JOURNALMODE_OFF ){
    sqlite3PagerSetJournalMode(pPager, PAGER_JOURNALMODE_DELETE);
  }
  sync = CodecDurableBegin(db);
  rc = codecRekey(db, pBt, f, zKey, nKey);
  CodecDurableEnd(db, sync);
  if( eMode==PAGER_JOURNALMODE_MEMORY || eMode==PAGER_JOURNALMODE_OFF ){
    sqlite3PagerSetJournalMode(pPager, eMode);
  }
  return rc;
}

/*
** The engine's error after a failed re-key: zWhat, then what made it fail
** (the disk full, an interrupt, ...), so that the real cause shows. A codec
** error that made it fail (a damaged page) is reported before this one by
** the connection layer, as ever.
*/
static void codecRekeyFailed(sqlite3 *db, const char *zWhat, const char *zCause){
  if( zCause && zCause[0] ){
    sqlite3ErrorWithMsg(db, SQLITE_ERROR, "%s: %s", zWhat, zCause);
  }else{
    sqlite3ErrorWithMsg(db, SQLITE_ERROR, "%s", zWhat);
  }
}

static int codecRekey(sqlite3 *db, Btree *pBt, sqlite3_file *f, const void *zKey, int nKey){
  void *ctx = mbc_context(f);
  int rc;
  char zErr[256];

  if( ctx==0 ){
    /* A plain file gets a key: a context with a fresh salt, whose read key
    ** stays empty while the pages are rewritten. */
    if( !mbc_is_codec_file(f) ) return SQLITE_OK;  /* in-memory: nothing to encrypt */
    mbc_lock();
    ctx = mbc_attach(f, sqlite3BtreeGetPageSize(pBt), zKey, nKey, 1, zErr, (int)sizeof(zErr));
    mbc_unlock();
    if( ctx==0 ){
      sqlite3ErrorWithMsg(db, SQLITE_ERROR, "Cipher: %s", zErr);
      return SQLITE_ERROR;
    }
    mbc_rekey_empty_read_key(ctx);
  }
  if( mbc_rekey_begin(ctx, zKey, nKey, zErr, (int)sizeof(zErr)) ){
    sqlite3ErrorWithMsg(db, SQLITE_ERROR, "Cipher: %s", zErr);
    return SQLITE_ERROR;
  }
  if( mbc_reserve(ctx, 1)!=mbc_reserve(ctx, 0) ){
    rc = ChangeReserve(db, mbc_reserve(ctx, 1));
    if( rc!=SQLITE_OK ){
      char zCause[256];
      sqlite3_snprintf((int)sizeof(zCause), zCause, "%s", sqlite3_errmsg(db));
      if( sqlite3BtreeTxnState(pBt)!=SQLITE_TXN_NONE ){
        sqlite3BtreeRollback(pBt, SQLITE_ABORT_ROLLBACK, 0);
      }
      mbc_rekey_abort(ctx);
      codecRekeyFailed(db, "Cipher: failed to reserve an envelope space", zCause);
      return rc;
    }
    /* The rebuild wrote every page under the write key and committed in
    ** one transaction: the re-key is complete. Rewriting the pages once more
    ** in a second transaction would leave, if that one failed, a file that
    ** only the new password opens. */
    mbc_rekey_adopt(ctx);
    mbc_rekey_end(ctx);
    return SQLITE_OK;
  }
  rc = codecRewriteAllPages(db, pBt);
  if( rc!=SQLITE_OK ){
    sqlite3BtreeRollback(pBt, SQLITE_ABORT_ROLLBACK, 0);
    mbc_rekey_abort(ctx);
    codecRekeyFailed(db, "Cipher: failed to change the DB password", sqlite3ErrStr(rc));
    return rc;
  }
  mbc_rekey_adopt(ctx);
  mbc_rekey_end(ctx);
  return SQLITE_OK;
}
