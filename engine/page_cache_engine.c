/*
** The page cache of every connection: the engine's own pcache1, with the
** page slots carved from a per-cache arena instead of one heap allocation
** per page. Included by engine.c after sqlite3.c, so it calls pcache1's
** (static) methods and sees its structures.
**
** Why: a connection keeps CacheSize pages (10,000 by default, some 43 MB).
** Filled one sqlite3Malloc per page, a read that walks a large file spends a
** good part of its time in the allocator and in one page fault per 4 KB. The
** arena hands out slots from large pieces by moving a pointer; past the
** first few small pieces, a piece is 2 MB of mapped memory, aligned so that
** the system can back it with one transparent huge page (one fault per 2 MB)
** where it offers them. Memory is only touched as slots are carved, so a
** small cache or a small file costs what it uses.
**
** What always holds:
** - Every policy decision (which page to recycle, when a fetch fails, the
**   hash, pinning, truncation, the 90% rule) is pcache1's own code: this file
**   only keeps pcache1's list of free local slots (PCache1.pFree) from
**   running dry. A slot is laid out exactly as pcache1 lays out a page
**   (buffer, PgHdr1, extra) and marked isBulkLocal, so pcache1 gives it back
**   to that list instead of freeing it.
** - pcache1's own bulk allocation is off (SQLITE_DEFAULT_PCACHE_INITSZ=0),
**   so every slot on that list belongs to this cache's arena.
** - A cache's pieces are released when it is destroyed, and whenever a
**   change of its size or a shrink leaves it without any page (the moments
**   at which pcache1 releases its own bulk memory). Pages freed in between
**   stay in the arena for reuse.
** - When a piece cannot be had, nothing is carved and pcache1 allocates the
**   page from the heap as it always does; such pages are freed as before.
*/

#if SQLITE_DEFAULT_PCACHE_INITSZ!=0
# error "the page arena needs pcache1's own bulk allocation off (SQLITE_DEFAULT_PCACHE_INITSZ=0)"
#endif

#if defined(_WIN32)
/* windows.h is included by the amalgamation's Windows file system. */
#else
# include <sys/mman.h>
#endif

/* A mapped piece: 2 MB, the size of one transparent huge page. */
#define MB_ARENA_MAPPED_PIECE (2*1024*1024)
/* The heap pieces: 16, 32, 64 then 128 slots, before mapped pieces. */
#define MB_ARENA_FIRST_SLOTS 16
#define MB_ARENA_HEAP_PIECES 4
/* The piece header, rounded so that slots stay 64-byte aligned. */
#define MB_ARENA_HEADER 64

typedef struct MbArenaPiece MbArenaPiece;
struct MbArenaPiece {
  MbArenaPiece *pNext;      /* Older piece */
  sqlite3_int64 nByte;      /* Size of the piece, header included */
  int bMapped;              /* Mapped memory (else from sqlite3_malloc64) */
};

typedef struct MbPageCache MbPageCache;
struct MbPageCache {
  PCache1 *pInner;          /* The engine's cache that keeps the pages */
  MbArenaPiece *pPieces;    /* All pieces, newest first */
  char *zNext;              /* First uncarved byte of the newest piece */
  char *zEnd;               /* End of the newest piece */
  int szStride;             /* Bytes per slot: szAlloc rounded up to 16 */
  int nHeapPieces;          /* Heap pieces taken so far */
};

/*
** Maps n bytes (a multiple of MB_ARENA_MAPPED_PIECE) aligned to n, and asks
** for huge pages where the system offers them. Returns 0 on failure. The
** memory reads as zeros and is only backed once touched.
*/
static void *mbArenaMap(sqlite3_int64 n){
#if defined(_WIN32)
  return VirtualAlloc(0, (SIZE_T)n, MEM_RESERVE|MEM_COMMIT, PAGE_READWRITE);
#else
  size_t nMap = (size_t)n + MB_ARENA_MAPPED_PIECE;
  char *z = (char*)mmap(0, nMap, PROT_READ|PROT_WRITE, MAP_PRIVATE|MAP_ANONYMOUS, -1, 0);
  char *zAligned;
  size_t nHead, nTail;
  if( z==(char*)MAP_FAILED ) return 0;
  /* Over-map by one piece and give back the unaligned head and tail. */
  zAligned = (char*)(((size_t)z + MB_ARENA_MAPPED_PIECE - 1)
                     & ~(size_t)(MB_ARENA_MAPPED_PIECE - 1));
  nHead = (size_t)(zAligned - z);
  nTail = nMap - nHead - (size_t)n;
  if( nHead ) munmap(z, nHead);
  if( nTail ) munmap(zAligned + n, nTail);
# ifdef MADV_HUGEPAGE
  madvise(zAligned, (size_t)n, MADV_HUGEPAGE);
# endif
  return zAligned;
#endif
}

static void mbArenaUnmap(void *p, sqlite3_int64 n){
#if defined(_WIN32)
  (void)n;
  VirtualFree(p, 0, MEM_RELEASE);
#else
  munmap(p, (size_t)n);
#endif
}

/* Adds a new piece to the arena of c. Returns 0 when none can be had. */
static int mbArenaGrow(MbPageCache *c){
  MbArenaPiece *pPiece = 0;
  sqlite3_int64 nByte;
  if( c->nHeapPieces<MB_ARENA_HEAP_PIECES ){
    nByte = MB_ARENA_HEADER + (sqlite3_int64)c->szStride*(MB_ARENA_FIRST_SLOTS<<c->nHeapPieces);
    sqlite3BeginBenignMalloc();
    pPiece = (MbArenaPiece*)sqlite3_malloc64(nByte);
    sqlite3EndBenignMalloc();
    if( pPiece==0 ) return 0;
    pPiece->bMapped = 0;
    c->nHeapPieces++;
  }else{
    nByte = MB_ARENA_MAPPED_PIECE;
    pPiece = (MbArenaPiece*)mbArenaMap(nByte);
    if( pPiece==0 ) return 0;
    pPiece->bMapped = 1;
  }
  pPiece->nByte = nByte;
  pPiece->pNext = c->pPieces;
  c->pPieces = pPiece;
  c->zNext = (char*)pPiece + MB_ARENA_HEADER;
  c->zEnd = (char*)pPiece + nByte;
  return 1;
}

/*
** Carves one slot and puts it on pcache1's list of free local slots, laid
** out as pcache1AllocPage lays out a page. Does nothing when no piece can
** be had (pcache1 then takes the page from the heap).
*/
static void mbArenaCarve(MbPageCache *c){
  PCache1 *pInner = c->pInner;
  PgHdr1 *pX;
  char *z;
  if( c->zEnd - c->zNext < pInner->szAlloc && !mbArenaGrow(c) ) return;
  z = c->zNext;
  c->zNext += c->szStride;
  pX = (PgHdr1*)&z[pInner->szPage];
  pX->page.pBuf = z;
  pX->page.pExtra = &pX[1];
  pX->isBulkLocal = 1;
  pX->isAnchor = 0;
  pX->pLruPrev = 0;
  pX->pNext = pInner->pFree;
  pInner->pFree = pX;
}

/* Releases every piece of c. Only when no page lives in them. */
static void mbArenaRelease(MbPageCache *c){
  MbArenaPiece *pPiece = c->pPieces;
  assert( c->pInner==0 || c->pInner->nPage==0 );
  if( c->pInner ) c->pInner->pFree = 0;
  while( pPiece ){
    MbArenaPiece *pNext = pPiece->pNext;
    if( pPiece->bMapped ){
      mbArenaUnmap(pPiece, pPiece->nByte);
    }else{
      sqlite3_free(pPiece);
    }
    pPiece = pNext;
  }
  c->pPieces = 0;
  c->zNext = c->zEnd = 0;
  c->nHeapPieces = 0;
}

static void mbArenaReleaseIfEmpty(MbPageCache *c){
  if( c->pInner->nPage==0 && c->pPieces ) mbArenaRelease(c);
}

/******** sqlite3_pcache_methods2 ********************************************/

static sqlite3_pcache *mbPcacheCreate(int szPage, int szExtra, int bPurgeable){
  MbPageCache *c = (MbPageCache*)sqlite3MallocZero(sizeof(MbPageCache));
  if( c==0 ) return 0;
  c->pInner = (PCache1*)pcache1Create(szPage, szExtra, bPurgeable);
  if( c->pInner==0 ){
    sqlite3_free(c);
    return 0;
  }
  c->szStride = (c->pInner->szAlloc + 15) & ~15;
  return (sqlite3_pcache*)c;
}

static void mbPcacheCachesize(sqlite3_pcache *p, int nMax){
  MbPageCache *c = (MbPageCache*)p;
  pcache1Cachesize((sqlite3_pcache*)c->pInner, nMax);
  mbArenaReleaseIfEmpty(c);
}

static int mbPcachePagecount(sqlite3_pcache *p){
  return pcache1Pagecount((sqlite3_pcache*)((MbPageCache*)p)->pInner);
}

static sqlite3_pcache_page *mbPcacheFetch(sqlite3_pcache *p, unsigned int iKey, int createFlag){
  MbPageCache *c = (MbPageCache*)p;
  if( createFlag && c->pInner->pFree==0 ) mbArenaCarve(c);
  return pcache1Fetch((sqlite3_pcache*)c->pInner, iKey, createFlag);
}

static void mbPcacheUnpin(sqlite3_pcache *p, sqlite3_pcache_page *pPg, int reuseUnlikely){
  pcache1Unpin((sqlite3_pcache*)((MbPageCache*)p)->pInner, pPg, reuseUnlikely);
}

static void mbPcacheRekey(sqlite3_pcache *p, sqlite3_pcache_page *pPg,
                          unsigned int iOld, unsigned int iNew){
  pcache1Rekey((sqlite3_pcache*)((MbPageCache*)p)->pInner, pPg, iOld, iNew);
}

static void mbPcacheTruncate(sqlite3_pcache *p, unsigned int iLimit){
  pcache1Truncate((sqlite3_pcache*)((MbPageCache*)p)->pInner, iLimit);
}

static void mbPcacheDestroy(sqlite3_pcache *p){
  MbPageCache *c = (MbPageCache*)p;
  pcache1Destroy((sqlite3_pcache*)c->pInner);
  c->pInner = 0;
  mbArenaRelease(c);
  sqlite3_free(c);
}

static void mbPcacheShrink(sqlite3_pcache *p){
  MbPageCache *c = (MbPageCache*)p;
  pcache1Shrink((sqlite3_pcache*)c->pInner);
  mbArenaReleaseIfEmpty(c);
}

/*
** Installed before the engine initialises (a load-time constructor): the
** page cache must be configured before sqlite3_initialize, and the first
** call into the engine may come from any thread.
*/
__attribute__((constructor)) static void mbPageCacheInstall(void){
  static const sqlite3_pcache_methods2 methods = {
    1, 0,
    pcache1Init, pcache1Shutdown,
    mbPcacheCreate, mbPcacheCachesize, mbPcachePagecount, mbPcacheFetch,
    mbPcacheUnpin, mbPcacheRekey, mbPcacheTruncate, mbPcacheDestroy, mbPcacheShrink
  };
  sqlite3_config(SQLITE_CONFIG_PCACHE2, &methods);
}
