// The page around the saver: loads the program and its pattern files, draws what the program
// shows on the canvas, hands it the keys it reads, and offers the page's own controls (full
// screen, End, Pause, the program options /B and /S, the CRT's 4:3 pixel shape, a link to the
// run), which never reach the program. Opened from disk it takes its files from zav-files.js
// beside it, or from itself (the single-file form), since a browser fetches nothing from file://
// URLs; served, a service worker keeps its files for opening it again offline, and while a run
// shows the screen is kept on.
'use strict';

(() => {
  // The build writes in the names from its list of pattern files (assets/pattern_files.cmake).
  const patternFiles = '@ZAV_PATTERN_FILES@'.split(' ');
  const width = 640, height = 400;
  const stallMs = 10000;         // a file that sends nothing for this long has failed
  const holdMs = 600;            // a touch held this long on the picture holds ESC
  const stillAfter = 120;        // with reduced motion: the picture kept as the still frame
  const idleMs = 2500;           // full screen: controls and pointer hidden after this long

  // ---- the page's words, one table a language: Japanese where the URL's lang=ja or the
  // browser's preferred languages ask for it, else English. The HTML holds the English words
  // for a page without JavaScript; the run's messages come from the module in the same language.

  const texts = {
    en: {
      title: 'zav: Screen Saver Tesh Ver1.0 of the PC-9801, in your browser',
      description: 'Screen Saver Tesh Ver1.0, a screen saver of the NEC PC-9801, running in ' +
                   'the browser on a model of the machine.',
      stage: 'The saver',
      picture: 'The saver\'s picture',
      pictureDescription: 'A landscape of ten layers scrolls under a sky that turns through ' +
        'a day and a night; a sun and a moon cross it on their arc; now and then a figure ' +
        'wanders by; a clock slides down the left edge.',
      loading: 'Loading\u2026',
      controls: 'The page\'s controls',
      toolbar: 'The run',
      fullscreen: 'Full screen',
      fullscreenTitle: 'Show the page on the whole screen',
      fullscreenLeaveTitle: 'Leave full screen',
      end: 'End',
      endTitle: 'End the run, as ESC held does',
      pause: 'Pause',
      pauseTitle: 'Stop the picture where it is',
      play: 'Play',
      playTitle: 'Go on from where the picture stopped',
      benchmarkTitle: 'BenchMark mode',
      speedTitle: 'Speed UP',
      aspectTitle: 'The CRT\'s pixel shape',
      link: 'Copy link',
      linkTitle: 'Copy a link to this run: its settings and start time',
      restart: 'Start again',
      restartHint: 'or press Space or Enter',
      hintKeys: 'Hold ESC, or use End, to end it.',
      hintTouch: 'Hold a finger on the picture, or use End, to end it.',
      running: 'The saver is running. ',
      hasEnded: 'The saver has ended.',
      didNotRun: 'The saver did not run.',
      endedAfter: (frames, seconds) => 'Ended after ' + frames.toLocaleString('en') +
        (frames === 1 ? ' frame, ' : ' frames, ') + seconds.toFixed(1) + ' s.',
      startAgainSaid: ' Start again with the button, Space or Enter.',
      changeUrl: 'Change the URL, then load the page again.\n',
      tooLong: 'The URL is too long for the page.',
      tooLongText: (length, most) => 'Its query has ' + length.toLocaleString('en') +
        ' characters; the page takes at most ' + most.toLocaleString('en') + '. Open the ' +
        'page without it, or with only the parameters it takes: time, fast, frames, args, ' +
        'aspect, scale, scaling and lang.\n',
      still: 'Motion is reduced: the saver shows a still picture. Play starts it.',
      playing: 'Playing.',
      paused: 'Paused. Play goes on.',
      crtShape: 'The picture in the CRT\'s 4:3 shape.',
      squarePixels: 'The picture in square pixels.',
      ending: 'Ending\u2026',
      fullscreenTouch: 'Full screen: a tap shows the bar, and Full screen there leaves it.',
      fullscreenKeys: 'Full screen: ESC leaves it (then hold ESC, or End, to end the saver).',
      fullscreenLeft: 'Full screen left.',
      linkCopied: (link) => 'Link copied: ' + link,
      linkNotCopied: (link) => 'The link (the browser would not copy it): ' + link,
      notLoaded: 'The saver could not be loaded.',
      reload: 'Reload the page to try again.',
      cannotLoad: (name) => 'Cannot load ' + name + '.',
      cannotLoadWhy: (name, why) => 'Cannot load ' + name + ': ' + why + '.',
      stalled: (name, s) => 'Cannot load ' + name + ': the server sent nothing for ' + s + ' s.',
      answered: (name, status) => 'Cannot load ' + name + ': the server answered ' + status + '.',
      diskHint: (folder) => 'Opened from disk, the page takes its files from zav-files.js ' +
        'beside it; or open zav.html, which holds them all. Or serve the folder with a web ' +
        'server, for example in a terminal:\n    python3 -m http.server -b 127.0.0.1 -d \'' +
        folder + '\' 8000\nand open http://127.0.0.1:8000/',
    },
    ja: {
      title: 'zav: PC-9801 の Screen Saver Tesh Ver1.0 をブラウザーで',
      description: 'NEC PC-9801 のスクリーンセーバー Screen Saver Tesh Ver1.0 を、' +
                   'PC-9801 を再現したマシンの上でブラウザーで動かします。',
      stage: 'スクリーンセーバー',
      picture: 'スクリーンセーバーの画像',
      pictureDescription: '10 層の風景が、昼から夜へと移り変わる空の下をスクロールします。' +
        '太陽と月が弧を描いて空を渡り、ときどき人影が通りかかり、時計が左端をすべり下ります。',
      loading: '読み込み中\u2026',
      controls: 'ページの操作',
      toolbar: '実行',
      fullscreen: '全画面',
      fullscreenTitle: 'ページを画面全体に表示します',
      fullscreenLeaveTitle: '全画面表示を終了します',
      end: '終了',
      endTitle: 'ESC を押し続けたときと同じく、実行を終了します',
      pause: '一時停止',
      pauseTitle: '画像をその場で止めます',
      play: '再生',
      playTitle: '止まったところから続けます',
      benchmarkTitle: 'ベンチマークモード',
      speedTitle: 'スピードアップ',
      aspectTitle: 'CRT の画素の形',
      link: 'リンクをコピー',
      linkTitle: 'この実行へのリンク (設定と開始時刻) をコピーします',
      restart: 'もう一度始める',
      restartHint: 'または Space か Enter を押します',
      hintKeys: 'ESC を押し続けるか「終了」で終わります。',
      hintTouch: '画像を指で押し続けるか「終了」で終わります。',
      running: 'スクリーンセーバーが動いています。',
      hasEnded: 'スクリーンセーバーは終了しました。',
      didNotRun: 'スクリーンセーバーは動きませんでした。',
      endedAfter: (frames, seconds) => frames.toLocaleString('ja') + ' フレーム、' +
        seconds.toFixed(1) + ' 秒で終了しました。',
      startAgainSaid: 'ボタンか Space か Enter で、もう一度始められます。',
      changeUrl: 'URL を直してから、ページを読み込み直してください。\n',
      tooLong: 'URL が、このページには長すぎます。',
      tooLongText: (length, most) => 'クエリーが ' + length.toLocaleString('ja') + ' 文字あり' +
        'ますが、このページが受け付けるのは ' + most.toLocaleString('ja') + ' 文字までです。' +
        'クエリーなしで、または使えるパラメーター (time、fast、frames、args、aspect、scale、' +
        'scaling、lang) だけでページを開いてください。\n',
      still: '動きを減らす設定なので、静止画を表示しています。「再生」で動き出します。',
      playing: '再生中です。',
      paused: '一時停止中です。「再生」で続けます。',
      crtShape: '画像を CRT の 4:3 の形で表示します。',
      squarePixels: '画像を正方形の画素で表示します。',
      ending: '終了しています\u2026',
      fullscreenTouch: '全画面表示です。タップするとバーが出て、そこの「全画面」で戻ります。',
      fullscreenKeys: '全画面表示です。ESC で戻ります (そのあと ESC を押し続けるか' +
                      '「終了」で、スクリーンセーバーが終わります)。',
      fullscreenLeft: '全画面表示を終了しました。',
      linkCopied: (link) => 'リンクをコピーしました: ' + link,
      linkNotCopied: (link) => 'リンク (ブラウザーがコピーしませんでした): ' + link,
      notLoaded: 'スクリーンセーバーを読み込めませんでした。',
      reload: 'ページを読み込み直すと、もう一度試します。',
      cannotLoad: (name) => name + ' を読み込めません。',
      cannotLoadWhy: (name, why) => name + ' を読み込めません: ' + why + '。',
      stalled: (name, s) => name + ' を読み込めません: サーバーから ' + s +
                            ' 秒間何も届きませんでした。',
      answered: (name, status) => name + ' を読み込めません: サーバーの応答は ' + status +
                                  ' でした。',
      diskHint: (folder) => 'ディスクから開いたページは、隣にある zav-files.js からファイルを' +
        '読み込みます。すべてを 1 つにまとめた zav.html を開いてもかまいません。または、' +
        'ウェブサーバーでこのフォルダーを配信してください。たとえば端末で\n    python3 -m ' +
        'http.server -b 127.0.0.1 -d \'' + folder + '\' 8000\nを実行して、' +
        'http://127.0.0.1:8000/ を開きます。',
    },
  };
  // The last lang= of the URL counts, as every parameter's last does; one the page does not
  // take leaves the choice to the browser (and the run refuses it in that language).
  const language = (() => {
    const asked = new URLSearchParams(location.search).getAll('lang').pop();
    if (asked === 'ja' || asked === 'en') return asked;
    for (const tag of navigator.languages || [navigator.language]) {
      const primary = String(tag).toLowerCase().split(/[-;]/)[0];
      if (Object.hasOwn(texts, primary)) return primary;
    }
    return 'en';
  })();
  const t = texts[language];

  const el = (id) => document.getElementById(id);
  const body = document.body;
  const pageBox = el('zav-page');
  const stage = el('zav-stage');
  const canvas = el('zav-screen');
  // Desynchronized: the canvas goes to the screen without waiting for the page's own frames.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  // The picture itself, for sharp scaling: drawn by nearest into the canvas's whole multiple.
  const source = document.createElement('canvas');
  source.width = width;
  source.height = height;
  const sourceContext = source.getContext('2d', { alpha: false });
  const ended = el('zav-ended');
  const endedTitle = el('zav-ended-title');
  const output = el('zav-output');
  const announce = el('zav-announce');
  const toast = el('zav-toast');
  const buttons = {
    fullscreen: el('zav-fullscreen'), end: el('zav-end'), play: el('zav-play'),
    benchmark: el('zav-benchmark'), speed: el('zav-speed'), aspect: el('zav-aspect'),
    link: el('zav-link'), restart: el('zav-restart'),
  };
  const toolbar = el('zav-toolbar');
  const hint = el('zav-hint');
  const reduceMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
  // A phone or a tablet: a finger, not a keyboard and a pointer, is what ends and shows things.
  const touchFirst = window.matchMedia('(hover: none) and (pointer: coarse)');

  document.documentElement.lang = language;
  document.title = t.title;
  document.querySelector('meta[name=description]').content = t.description;
  for (const [id, text, title, label] of [
    ['zav-stage', null, null, t.stage], ['zav-screen', null, null, t.picture],
    ['zav-description', t.pictureDescription], ['zav-loading', t.loading],
    ['zav-ended-title', t.hasEnded], ['zav-restart', t.restart],
    ['zav-restart-hint', t.restartHint], ['zav-controls', null, null, t.controls],
    ['zav-toolbar', null, null, t.toolbar],
    ['zav-fullscreen', t.fullscreen, t.fullscreenTitle], ['zav-end', t.end, t.endTitle],
    ['zav-benchmark', null, t.benchmarkTitle], ['zav-speed', null, t.speedTitle],
    ['zav-aspect', null, t.aspectTitle], ['zav-link', t.link, t.linkTitle],
  ]) {
    const element = el(id);
    if (text) element.textContent = text;
    if (title) element.title = title;
    if (label) element.setAttribute('aria-label', label);
  }

  let module = null;
  let layoutRect = 0;       // six ints in the module's memory, for zav_layout
  let running = false;
  let stopWanted = false;   // the run is to end (and start again with other options)
  let restartAfterStop = false;
  let fixedScale = 0;       // the URL's scale=N; 0: fit the window
  let crt = false;          // 640 x 400 shown as 640 x 480
  let scaling = 0;          // 0 sharp, 1 integer, 2 nearest (the module's numbers)
  let programArgs = [];     // what the run runs with, as the module parsed it
  let image = null;         // an ImageData over the module's picture buffer, read in place
  let stale = true;         // the canvas lacks rows of the picture: the next present puts all
  let lastYield = 0;
  let firstFrameShown = false;
  let paused = false;
  let pauseAt = 0;          // reduced motion: pause once this many pictures came (0: never)
  let ending = false;       // End or a held touch holds ESC until the run has ended
  let wake = null;          // resolves the wait of a paused or hidden run
  let refused = false;      // the run refused the URL: starting again needs another URL
  let startedAt = null;     // the wall clock when the run began (its start time without time=)
  // What tests and measurements read: the pictures put on the canvas since the page loaded.
  const shown = { pictures: 0 };
  window.zavShown = shown;
  const keys = [];          // key events for the program, oldest first
  const held = new Set();   // codes of keys down, released when the page loses the focus

  const setState = (state) => { body.dataset.state = state; };
  const say = (text) => { announce.textContent = text; };

  // A short note over the picture, and the same words for a screen reader.
  let toastTimer = 0;
  function tell(text, ms) {
    say(text);
    toast.textContent = text;
    toast.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => { toast.hidden = true; }, ms);
  }

  // ---- yielding to the browser

  // A task of its own for the rest of the run: the browser handles input and draws between.
  const yieldNow = () => new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(0);
  });
  // A hidden tab runs nothing, and neither does a paused run: it waits here until it may go
  // on (and then goes on from the present). ESC held runs a paused run, so that it can end.
  const heldBack = () => document.hidden ||
                         (paused && !stopWanted && !ending && !held.has('Escape'));
  const whileHeldBack = async () => {
    while (heldBack()) await new Promise((resolve) => { wake = resolve; });
  };
  const wakeRun = () => { if (wake) { const w = wake; wake = null; w(); } };
  document.addEventListener('visibilitychange', () => {
    wakeRun();
    keepAwake();
  });

  // ---- the canvas

  // Rows y to y + rows - 1 of the picture onto the canvas: put as they are, or put into the
  // picture's own canvas and drawn by nearest to the canvas's whole multiple of it.
  function drawRows(y, rows) {
    if (canvas.width === width && canvas.height === height) {
      context.putImageData(image, 0, 0, 0, y, width, rows);
      return;
    }
    const down = canvas.height / height;
    sourceContext.putImageData(image, 0, 0, 0, y, width, rows);
    context.drawImage(source, 0, y, width, rows, 0, y * down, canvas.width, rows * down);
  }

  // ---- what the program's host calls (Module.page)

  const page = {
    runs(args, isCrt, scale, scalingMode) {
      programArgs = args.split(' ').filter(Boolean);
      crt = isCrt;
      fixedScale = scale;
      scaling = scalingMode;
      showOptions();
    },
    open() {
      layout();
      return true;
    },
    // The picture at pointer, of which only the rows in the runs at runs (runCount pairs of
    // ints: first row, rows) changed since the last present.
    present(pointer, runs, runCount) {
      // Reduced motion: the first picture at once, then none until the still.
      if (pauseAt > 0 && shown.pictures + 1 < pauseAt && firstFrameShown) {
        shown.pictures += 1;
        stale = true;  // the rows changed meanwhile are not on the canvas
        return;
      }
      if (!image || image.data.buffer !== module.HEAPU8.buffer || image.pointer !== pointer) {
        image = new ImageData(new Uint8ClampedArray(module.HEAPU8.buffer, pointer,
                                                    width * height * 4), width, height);
        image.pointer = pointer;
        stale = true;
      }
      if (stale) {
        drawRows(0, height);
        stale = false;
      } else {
        const at = runs >> 2;
        for (let i = 0; i < runCount; ++i) {
          drawRows(module.HEAP32[at + 2 * i], module.HEAP32[at + 2 * i + 1]);
        }
      }
      shown.pictures += 1;
      if (!firstFrameShown) {
        firstFrameShown = true;
        body.dataset.firstFrameMs = performance.now().toFixed(1);
      }
      if (pauseAt > 0 && shown.pictures >= pauseAt) {
        pauseAt = 0;
        setPaused(true, t.still);
      }
    },
    picture(pointer) {
      const shot = document.createElement('canvas');
      shot.width = width;
      shot.height = height;
      const shotContext = shot.getContext('2d', { alpha: false });
      const shotImage = shotContext.createImageData(width, height);
      shotImage.data.set(module.HEAPU8.subarray(pointer, pointer + width * height * 4));
      shotContext.putImageData(shotImage, 0, 0);
      el('zav-picture').textContent = shot.toDataURL('image/png');
    },
    // Where the layout took a smaller scale than the URL's, the line that says so (as the
    // native hosts write it to standard error), shown once; '' where it took the one asked for.
    placed(note) {
      if (note === (body.dataset.placed || '')) return;
      if (note) {
        body.dataset.placed = note;
        console.warn(note);
        tell(note, 5000);
      } else {
        delete body.dataset.placed;
      }
    },
    output(text) { output.textContent += text; },
    stopRequested() { return stopWanted; },
    nextKey() { return keys.length > 0 ? keys.shift() : null; },
    async sleep(ms) {
      if (ms > 0) {
        // A timer drops the fraction of a millisecond: rounded up, it wakes at the moment or
        // after (the machine's clock sleeps again should it still wake before).
        await new Promise((resolve) => setTimeout(resolve, Math.ceil(ms)));
      } else {
        await yieldNow();
      }
      lastYield = performance.now();
      await whileHeldBack();
    },
    async yieldToBrowser() {
      if (performance.now() - lastYield >= 8) {
        await yieldNow();
        lastYield = performance.now();
      }
      await whileHeldBack();
    },
    ended(exitStatus, frames, seconds, stats, errors) {
      if (errors) output.textContent += errors.endsWith('\n') ? errors : errors + '\n';
      body.dataset.stats = stats;
      body.dataset.exitStatus = String(exitStatus);
      if (seconds > 0) {
        endedTitle.textContent = t.endedAfter(frames, seconds);
      } else if (exitStatus === 0 && !output.textContent) {
        endedTitle.textContent = t.hasEnded;
      } else {
        endedTitle.textContent = t.didNotRun;
        refused = exitStatus === 2;  // the URL's options: the same URL fares no better
      }
    },
  };

  // ---- runs

  function start() {
    if (running || !module) return;
    const query = location.search.startsWith('?') ? location.search.slice(1) : location.search;
    output.textContent = '';
    el('zav-picture').textContent = '';
    const maxQuery = module._zav_max_query_length();
    if (query.length > maxQuery) {
      refused = true;
      showEnded(t.tooLong, t.tooLongText(query.length, maxQuery));
      return;
    }
    running = true;
    startedAt = new Date();
    stopWanted = false;
    ending = false;
    refused = false;
    keys.length = 0;
    held.clear();
    image = null;
    firstFrameShown = false;
    delete body.dataset.firstFrameMs;
    ended.hidden = true;
    setPaused(false);
    pauseAt = reduceMotion.matches ? shown.pictures + stillAfter : 0;
    setState('running');
    showRunning();
    say(t.running + hint.textContent);
    const bytes = new TextEncoder().encode(query);
    const text = module._malloc(bytes.length + 1);
    module.HEAPU8.set(bytes, text);
    module.ccall('zav_run', 'number', ['number', 'number', 'number'],
                 [text, bytes.length, language === 'ja' ? 1 : 0], { async: true })
      .catch((error) => { output.textContent += String(error) + '\n'; })
      .then(() => {
        module._free(text);
        finished();
      });
  }

  function showEnded(title, text) {
    endedTitle.textContent = title;
    if (text) output.textContent = text;
    buttons.restart.hidden = refused || !module;
    el('zav-restart-hint').hidden = buttons.restart.hidden;
    if (refused) output.textContent += t.changeUrl;
    setState('ended');
    ended.hidden = false;
    toast.hidden = true;
    endedAt = performance.now();
    say(title + (buttons.restart.hidden ? '' : t.startAgainSaid));
  }

  // The run has returned: start the next one that was asked for, or show the ended state.
  function finished() {
    running = false;
    ending = false;
    showRunning();
    if (restartAfterStop) {
      restartAfterStop = false;
      start();
      return;
    }
    setPaused(false);
    showEnded(endedTitle.textContent);
    keepAwake();
    if (!document.activeElement || document.activeElement === body ||
        document.activeElement === canvas || document.activeElement === buttons.end) {
      buttons.restart.focus({ preventScroll: true });
    }
  }

  // The URL as the page writes it back: its slashes and colons left readable.
  const queryText = (params) => params.toString().replace(/%2F/gi, '/').replace(/%3A/gi, ':');

  // New program options: the URL keeps them, and the run starts again with them.
  function restartWith(params) {
    history.replaceState(null, '', '?' + queryText(params));
    if (running) {
      stopWanted = true;
      restartAfterStop = true;
      wakeRun();
    } else {
      start();
    }
  }

  // "/B" on or off: every args= of the URL becomes one, with the program's options as they run.
  function toggleProgramOption(option) {
    const params = new URLSearchParams(location.search);
    const has = programArgs.some((a) => a.toUpperCase() === option);
    const args = has ? programArgs.filter((a) => a.toUpperCase() !== option)
                     : programArgs.concat([option]);
    params.delete('args');
    if (args.length > 0) params.set('args', args.join(' '));
    restartWith(params);
  }

  function showOptions() {
    const upper = programArgs.map((a) => a.toUpperCase());
    buttons.benchmark.setAttribute('aria-pressed', String(upper.includes('/B')));
    buttons.speed.setAttribute('aria-pressed', String(upper.includes('/S')));
    buttons.aspect.setAttribute('aria-pressed', String(crt));
  }

  function setPaused(on, message) {
    paused = on;
    buttons.play.textContent = on ? t.play : t.pause;
    buttons.play.title = on ? t.playTitle : t.pauseTitle;
    body.dataset.paused = String(on);
    if (message) tell(message, 4000);
    if (!on) wakeRun();
    keepAwake();
  }

  // End and Pause only while something runs.
  function showRunning() {
    buttons.end.disabled = !running || ending;
    buttons.play.disabled = !running;
    buttons.link.disabled = !startedAt || refused;
  }

  // ---- the screen kept on while a run shows, where the browser has a wake lock: asked for as
  // the run starts, goes on or is shown again; let go on pause, at the end and when hidden
  // (where the browser lets go of it itself). body's data-wake-lock says how it stands.

  let wakeLock = null;      // the lock held, or the promise of one asked for
  function keepAwake() {
    const wanted = running && !paused && !document.hidden;
    if (wanted && !wakeLock && navigator.wakeLock) {
      const asked = navigator.wakeLock.request('screen');
      wakeLock = asked;
      asked.then((lock) => {
        if (wakeLock !== asked) {  // no longer wanted by the time it came
          lock.release();
          return;
        }
        wakeLock = lock;
        body.dataset.wakeLock = 'held';
        lock.addEventListener('release', () => {
          if (wakeLock !== lock) return;
          wakeLock = null;
          body.dataset.wakeLock = 'released';
        });
      }, () => {
        if (wakeLock === asked) wakeLock = null;
        body.dataset.wakeLock = 'refused';
      });
    } else if (!wanted && wakeLock) {
      const had = wakeLock;
      wakeLock = null;
      body.dataset.wakeLock = 'released';
      if (typeof had.release === 'function') had.release();
    }
  }

  // ---- a link to what runs: the URL's settings as they run now (the program's options as
  // the saver reads them), and the run's start time

  const two = (n) => String(n).padStart(2, '0');
  const timeText = (d) => d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) +
                          'T' + two(d.getHours()) + ':' + two(d.getMinutes()) + ':' +
                          two(d.getSeconds());

  function runLink() {
    const given = new URLSearchParams(location.search);
    const params = new URLSearchParams();
    if (!given.has('time') && startedAt) params.set('time', timeText(startedAt));
    for (const name of ['time', 'fast', 'frames', 'aspect', 'scale', 'scaling', 'lang']) {
      const values = given.getAll(name);
      if (values.length > 0) params.set(name, values[values.length - 1]);
    }
    if (programArgs.length > 0) params.set('args', programArgs.join(' '));
    return location.href.replace(/[?#].*$/, '') + '?' + queryText(params);
  }

  function copyLink() {
    const link = runLink();
    body.dataset.link = link;
    const copied = navigator.clipboard && window.isSecureContext
      ? navigator.clipboard.writeText(link) : Promise.reject(new Error('no clipboard'));
    copied.then(() => tell(t.linkCopied(link), 4000), () => tell(t.linkNotCopied(link), 10000));
  }

  // Ends the run as ESC held does: ESC goes down and stays down until the run has ended.
  function endRun() {
    if (!running || ending) return;
    ending = true;
    showRunning();
    keys.push({ code: 'Escape', down: true, repeat: false, ctrl: false, character: 27 });
    wakeRun();
  }

  // ---- the picture's place: as the native window places it (the host's own scaling), and
  // the canvas's size for the scaling asked for

  function layout() {
    if (!module) return;
    const fullscreen = document.fullscreenElement === pageBox;
    const area = stage.getBoundingClientRect();
    module._zav_layout(Math.floor(area.width), Math.floor(area.height),
                       fullscreen ? 0 : fixedScale, crt ? 1 : 0, scaling,
                       window.devicePixelRatio || 1, language === 'ja' ? 1 : 0, layoutRect);
    const r = module.HEAP32.subarray(layoutRect >> 2, (layoutRect >> 2) + 6);
    Object.assign(canvas.style, {
      left: r[0] + 'px', top: r[1] + 'px', width: r[2] + 'px', height: r[3] + 'px',
    });
    // Sharp: the picture drawn by nearest at the next whole multiple at or above its place,
    // which the browser smooths down to the place (each edge a blend of the two pixels beside
    // it); at a whole factor the picture itself, shown pixelated, which is exactly that.
    const dpr = window.devicePixelRatio || 1;
    const across = r[2] * dpr / width, down = r[3] * dpr / height;
    const sharp = scaling === 0 && !(across === down && Number.isInteger(across));
    canvas.classList.toggle('zav-smooth', sharp);
    if (r[4] !== canvas.width || r[5] !== canvas.height) {
      canvas.width = r[4];
      canvas.height = r[5];
      context.imageSmoothingEnabled = false;
      if (image) drawRows(0, height);
    }
  }

  // ---- keys

  // The keys the program reads (ESC, its keyboard stick's keys, STOP), and only these, go to
  // it; every other key is the browser's and the page's (Tab moves the focus, F11, ...).
  const programKeys = new Set(['Escape', 'KeyQ', 'Enter', 'NumpadEnter', 'KeyH', 'KeyJ', 'KeyK',
    'KeyL', 'KeyZ', 'KeyX', 'Space', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
    'Numpad1', 'Numpad2', 'Numpad3', 'Numpad4', 'Numpad6', 'Numpad7', 'Numpad8', 'Numpad9',
    'ShiftLeft', 'ShiftRight', 'Pause']);

  function onKey(event, down) {
    const onControl = event.target instanceof Element && event.target.closest('button');
    if (!running) {
      const startKey = event.code === 'Space' || event.code === 'Enter' ||
                       event.code === 'NumpadEnter';
      const onOtherControl = onControl && event.target !== buttons.restart;
      if (down && startKey && !event.repeat && !onOtherControl && body.dataset.state === 'ended' &&
          !buttons.restart.hidden) {
        event.preventDefault();
        start();
      }
      return;
    }
    // A key on one of the page's own controls is the control's, never the program's; but ESC
    // there hands the keys back to the picture and is the program's ESC.
    if (onControl && event.code === 'Escape' && down && !event.altKey && !event.metaKey) {
      canvas.focus({ preventScroll: true });
    } else if (onControl || event.altKey || event.metaKey) {
      return;
    }
    const isBreak = event.ctrlKey && event.code === 'KeyC';
    if (!programKeys.has(event.code) && !isBreak) {
      if (!down && held.has(event.code)) held.delete(event.code);
      return;
    }
    if (down) held.add(event.code); else held.delete(event.code);
    keys.push({
      code: event.code, down, repeat: event.repeat, ctrl: event.ctrlKey,
      character: [...event.key].length === 1 ? event.key.codePointAt(0) : 0,
    });
    event.preventDefault();
    if (event.code === 'Escape') wakeRun();  // a paused run goes on while ESC is held
  }
  document.addEventListener('keydown', (event) => onKey(event, true));
  document.addEventListener('keyup', (event) => onKey(event, false));
  window.addEventListener('blur', () => {
    for (const code of held) keys.push({ code, down: false, repeat: false, ctrl: false, character: 0 });
    held.clear();
  });

  // The toolbar's arrow keys move the focus along it (Home and End to its ends).
  toolbar.addEventListener('keydown', (event) => {
    const moves = { ArrowLeft: -1, ArrowUp: -1, ArrowRight: 1, ArrowDown: 1, Home: -2, End: 2 };
    const move = moves[event.key];
    if (move === undefined || event.altKey || event.ctrlKey || event.metaKey) return;
    const all = [...toolbar.querySelectorAll('button')].filter((b) => !b.disabled && !b.hidden);
    if (all.length === 0) return;
    const at = all.indexOf(document.activeElement);
    const to = move === -2 ? 0
             : move === 2 ? all.length - 1 : (at + move + all.length) % all.length;
    all[to].focus();
    event.preventDefault();
    event.stopPropagation();
  });

  // ---- touch and pointer: a tap shows the controls (in full screen they hide); a touch held
  // on the picture ends the run as End does. The hint speaks of what the device has.

  let holdTimer = 0;
  let idleTimer = 0;
  function active() {
    delete pageBox.dataset.idle;
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => { pageBox.dataset.idle = ''; }, idleMs);
  }
  const showHint = () => {
    hint.textContent = touchFirst.matches ? t.hintTouch : t.hintKeys;
  };
  showHint();
  touchFirst.addEventListener('change', showHint);
  stage.addEventListener('pointerdown', (event) => {
    active();
    if (event.pointerType === 'mouse' || !running) return;
    clearTimeout(holdTimer);
    holdTimer = setTimeout(() => {
      tell(t.ending, 2000);
      endRun();
    }, holdMs);
  });
  stage.addEventListener('pointerup', () => clearTimeout(holdTimer));
  stage.addEventListener('pointercancel', () => clearTimeout(holdTimer));
  stage.addEventListener('contextmenu', (event) => event.preventDefault());
  pageBox.addEventListener('pointermove', active);
  pageBox.addEventListener('focusin', active);

  // ---- the page's controls: a click by pointer leaves the focus where it was, so that keys go
  // on to the program; by keyboard the focus stays on the control

  function control(button, action) {
    button.addEventListener('click', (event) => {
      action();
      if (event.detail > 0) button.blur();
      else pressedAt = performance.now();  // by keyboard
    });
  }
  // A browser without full screen for a page (a phone's, some of them) gets no button for it.
  buttons.fullscreen.hidden = !document.fullscreenEnabled;
  control(buttons.fullscreen, () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (pageBox.requestFullscreen) {
      pageBox.requestFullscreen().catch(() => {});
    }
  });
  control(buttons.end, endRun);
  control(buttons.play, () => setPaused(!paused, paused ? t.playing : t.paused));
  control(buttons.benchmark, () => toggleProgramOption('/B'));
  control(buttons.speed, () => toggleProgramOption('/S'));
  control(buttons.aspect, () => {
    crt = !crt;
    showOptions();
    const params = new URLSearchParams(location.search);
    params.delete('aspect');
    if (crt) params.set('aspect', '4:3');
    history.replaceState(null, '', '?' + queryText(params));
    layout();
    tell(crt ? t.crtShape : t.squarePixels, 2500);
  });
  control(buttons.link, copyLink);
  // A click whose press began before the run ended (the finger held to end it, lifted over
  // the button that has appeared under it) is not a wish to start again.
  let pressedAt = 0;
  let endedAt = 0;
  document.addEventListener('pointerdown', () => { pressedAt = performance.now(); }, true);
  control(buttons.restart, () => { if (pressedAt >= endedAt) start(); });
  window.addEventListener('resize', layout);
  // The bar takes more rows or fewer as the window's width changes: the picture's place follows.
  if (window.ResizeObserver) new ResizeObserver(() => layout()).observe(stage);
  document.addEventListener('fullscreenchange', () => {
    const on = document.fullscreenElement === pageBox;
    buttons.fullscreen.setAttribute('aria-pressed', String(on));
    buttons.fullscreen.title = on ? t.fullscreenLeaveTitle : t.fullscreenTitle;
    if (on) {
      active();
      tell(touchFirst.matches ? t.fullscreenTouch : t.fullscreenKeys, 4000);
    } else {
      tell(t.fullscreenLeft, 2000);
    }
    layout();
  });

  // ---- loading: the module and the pattern files at once

  const fromDisk = location.protocol === 'file:';
  const folder = decodeURIComponent(location.pathname.replace(/\/[^/]*$/, '')) || '.';
  const diskHint = t.diskHint(folder);

  // A file, with a time-out for a server that stops sending: no bytes for stallMs fails it.
  async function fetchFile(name) {
    const abort = new AbortController();
    let timer = setTimeout(() => abort.abort(), stallMs);
    const stalled = () => new Error(t.stalled(name, stallMs / 1000));
    try {
      let response;
      try {
        response = await fetch(name, { signal: abort.signal });
      } catch (error) {
        if (abort.signal.aborted) throw stalled();
        throw new Error(t.cannotLoadWhy(name, error.message));
      }
      if (!response.ok) {
        throw new Error(t.answered(name, response.status +
                                   (response.statusText ? ' ' + response.statusText : '')));
      }
      const reader = response.body.getReader();
      const chunks = [];
      let size = 0;
      for (;;) {
        let part;
        try {
          part = await reader.read();
        } catch (error) {
          if (abort.signal.aborted) throw stalled();
          throw new Error(t.cannotLoadWhy(name, error.message));
        }
        if (part.done) break;
        clearTimeout(timer);
        timer = setTimeout(() => abort.abort(), stallMs);
        chunks.push(part.value);
        size += part.value.length;
      }
      const bytes = new Uint8Array(size);
      let at = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
      }
      return bytes;
    } finally {
      clearTimeout(timer);
    }
  }

  // A script of the page's folder: from disk by a script element (nothing stalls there);
  // served, fetched as the other files are, so that only a file that stops coming fails.
  async function loadScript(name) {
    const script = document.createElement('script');
    if (!fromDisk) {
      script.textContent = new TextDecoder().decode(await fetchFile(name));
      document.head.appendChild(script);
      return;
    }
    await new Promise((resolve, reject) => {
      script.onload = resolve;
      script.onerror = () => reject(new Error(t.cannotLoad(name)));
      script.src = name;
      document.head.appendChild(script);
    });
  }

  const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

  // The files as the single-file form or zav-files.js holds them (base64), or fetched.
  async function files() {
    if (fromDisk && !window.zavFiles) await loadScript('zav-files.js');
    if (window.zavFiles) {
      const all = {};
      for (const name of Object.keys(window.zavFiles)) all[name] = fromBase64(window.zavFiles[name]);
      return all;
    }
    const names = ['zav.wasm'].concat(patternFiles);
    const contents = await Promise.all(names.map(fetchFile));
    const all = {};
    names.forEach((name, i) => { all[name] = contents[i]; });
    return all;
  }

  async function load() {
    const [all] = await Promise.all([
      files(), typeof createZav === 'function' ? null : loadScript('zav.js'),
    ]);
    module = await createZav({
      page, wasmBinary: all['zav.wasm'],
      print: (t) => console.log(t), printErr: (t) => console.warn(t),
    });
    module.FS.mkdir('/zav');
    for (const name of patternFiles) module.FS.writeFile('/zav/' + name, all[name]);
    layoutRect = module._malloc(24);
    start();
  }

  // Served, the page's files are kept for opening it again without a network (the files from
  // disk need no keeping); body's data-offline says when they are.
  if (!fromDisk && !window.zavFiles && navigator.serviceWorker) {
    navigator.serviceWorker.register('zav-sw.js').then(() => navigator.serviceWorker.ready)
      .then(() => { body.dataset.offline = 'kept'; }, () => {});
  }

  load().catch((error) => {
    module = null;
    showEnded(t.notLoaded, error.message + '\n' + (fromDisk ? diskHint : t.reload) + '\n');
  });
})();
