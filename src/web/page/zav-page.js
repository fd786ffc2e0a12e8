// The page around the saver: loads the program and its pattern files, draws what the program
// shows on the canvas, hands it the keys, and offers the page's own controls (full screen,
// the program options /B and /S, the CRT's 4:3 pixel shape), which never reach the program.
'use strict';

(() => {
  const patternFiles = ['zav16.bft', 'zav24.bft', 'zav32.bft', 'zav48.bft', 'zav64.bft'];
  const width = 640, height = 400;
  const el = (id) => document.getElementById(id);
  const stage = el('zav-stage');
  const canvas = el('zav-screen');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(width, height);
  const ended = el('zav-ended');
  const output = el('zav-output');
  const status = el('zav-status');
  const buttons = {
    fullscreen: el('zav-fullscreen'), benchmark: el('zav-benchmark'),
    speed: el('zav-speed'), aspect: el('zav-aspect'),
  };

  let module = null;
  let layoutRect = 0;       // four ints in the module's memory, for zav_layout
  let running = false;
  let stopWanted = false;   // the run is to end (and start again with other options)
  let restartAfterStop = false;
  let fixedScale = 0;       // the URL's scale=N; 0: fit the window
  let crt = false;          // 640 x 400 shown as 640 x 480
  let lastYield = 0;
  let firstFrameShown = false;
  // What tests and measurements read: the pictures put on the canvas since the page loaded.
  const shown = { pictures: 0 };
  window.zavShown = shown;
  const keys = [];          // key events for the program, oldest first
  const held = new Set();   // codes of keys down, released when the page loses the focus

  const setState = (state) => { document.body.dataset.state = state; };

  // ---- yielding to the browser

  // A task of its own for the rest of the run: the browser handles input and draws between.
  const yieldNow = () => {
    return new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => resolve();
      channel.port2.postMessage(0);
    });
  };
  // A hidden tab runs nothing: the run waits here until the tab is shown again.
  const whileHidden = async () => {
    while (document.hidden) {
      await new Promise((resolve) =>
        document.addEventListener('visibilitychange', resolve, { once: true }));
    }
  };

  // ---- what the program's host calls (Module.page)

  const page = {
    open(scale, isCrt) {
      fixedScale = scale;
      crt = isCrt;
      buttons.aspect.setAttribute('aria-pressed', String(crt));
      layout();
      return true;
    },
    present(pointer) {
      image.data.set(module.HEAPU8.subarray(pointer, pointer + width * height * 4));
      context.putImageData(image, 0, 0);
      shown.pictures += 1;
      if (!firstFrameShown) {
        firstFrameShown = true;
        document.body.dataset.firstFrameMs = performance.now().toFixed(1);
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
    output(text) { output.textContent += text; },
    stopRequested() { return stopWanted; },
    nextKey() { return keys.length > 0 ? keys.shift() : null; },
    async sleep(ms) {
      if (ms > 0) {
        await new Promise((resolve) => setTimeout(resolve, ms));
      } else {
        await yieldNow();
      }
      lastYield = performance.now();
      await whileHidden();
    },
    async yieldToBrowser() {
      if (performance.now() - lastYield >= 8) {
        await yieldNow();
        lastYield = performance.now();
      }
      await whileHidden();
    },
    ended(exitStatus, stats, errors) {
      if (errors) output.textContent += errors;
      status.textContent = stats;
      document.body.dataset.exitStatus = String(exitStatus);
    },
  };

  // ---- runs

  function start() {
    if (running || !module) return;
    running = true;
    stopWanted = false;
    keys.length = 0;
    held.clear();
    output.textContent = '';
    status.textContent = '';
    ended.hidden = true;
    el('zav-picture').textContent = '';
    setState('running');
    const query = location.search.startsWith('?') ? location.search.slice(1) : location.search;
    module.ccall('zav_run', 'number', ['string'], [query], { async: true })
      .catch((error) => { output.textContent += String(error) + '\n'; })
      .then(finished);
  }

  // The run has returned: start the next one that was asked for, or show the ended state.
  function finished() {
    running = false;
    if (restartAfterStop) {
      restartAfterStop = false;
      start();
      return;
    }
    setState('ended');
    ended.hidden = false;
  }

  // The URL as the page writes it back: its slashes and colons left readable.
  const queryText = (params) => params.toString().replace(/%2F/gi, '/').replace(/%3A/gi, ':');

  // New program options: the URL keeps them, and the run starts again with them.
  function restartWith(params) {
    history.replaceState(null, '', '?' + queryText(params));
    if (running) {
      stopWanted = true;
      restartAfterStop = true;
    } else {
      start();
    }
  }

  function programArgs() {
    return (new URLSearchParams(location.search).get('args') || '').split(/\s+/).filter(Boolean);
  }

  function toggleProgramOption(option) {
    const params = new URLSearchParams(location.search);
    const args = programArgs();
    const at = args.findIndex((a) => a.toUpperCase() === option);
    if (at >= 0) args.splice(at, 1); else args.push(option);
    if (args.length > 0) params.set('args', args.join(' ')); else params.delete('args');
    restartWith(params);
  }

  function showProgramOptions() {
    const args = programArgs().map((a) => a.toUpperCase());
    buttons.benchmark.setAttribute('aria-pressed', String(args.includes('/B')));
    buttons.speed.setAttribute('aria-pressed', String(args.includes('/S')));
  }

  // ---- the picture's place: as the native window places it (the host's own scaling)

  function layout() {
    if (!module) return;
    const fullscreen = document.fullscreenElement === stage;
    const area = stage.getBoundingClientRect();
    module._zav_layout(Math.floor(area.width), Math.floor(area.height),
                       fullscreen ? 0 : fixedScale, crt ? 1 : 0, layoutRect);
    const r = module.HEAP32.subarray(layoutRect >> 2, (layoutRect >> 2) + 4);
    Object.assign(canvas.style, {
      left: r[0] + 'px', top: r[1] + 'px', width: r[2] + 'px', height: r[3] + 'px',
    });
  }

  // ---- keys

  // Keys the browser would otherwise act on in the page (scrolling, moving the focus).
  const pageKeys = new Set(['Space', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp',
    'PageDown', 'Home', 'End', 'Tab', 'Backspace', 'Enter', 'NumpadEnter', 'AltLeft', 'AltRight',
    'F1', 'F3', 'F6', 'F7', 'F10']);

  function onKey(event, down) {
    // A key on one of the page's own controls is the control's, never the program's.
    if (event.target instanceof Element && event.target.closest('button')) return;
    if (!running) {
      const startKey = event.code === 'Space' || event.code === 'Enter' ||
                       event.code === 'NumpadEnter';
      if (down && startKey && !event.repeat && document.body.dataset.state === 'ended') {
        event.preventDefault();
        start();
      }
      return;
    }
    if (down) held.add(event.code); else held.delete(event.code);
    keys.push({
      code: event.code, down, repeat: event.repeat, ctrl: event.ctrlKey,
      character: [...event.key].length === 1 ? event.key.codePointAt(0) : 0,
    });
    if (pageKeys.has(event.code) || (event.ctrlKey && event.code === 'KeyC')) {
      event.preventDefault();
    }
  }
  document.addEventListener('keydown', (event) => onKey(event, true));
  document.addEventListener('keyup', (event) => onKey(event, false));
  window.addEventListener('blur', () => {
    for (const code of held) keys.push({ code, down: false, repeat: false, ctrl: false, character: 0 });
    held.clear();
  });

  // ---- the page's controls: a click, then the focus leaves the button so keys go on to the
  // program

  function control(button, action) {
    button.addEventListener('click', () => {
      action();
      button.blur();
    });
  }
  control(buttons.fullscreen, () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  });
  control(buttons.benchmark, () => { toggleProgramOption('/B'); showProgramOptions(); });
  control(buttons.speed, () => { toggleProgramOption('/S'); showProgramOptions(); });
  control(buttons.aspect, () => {
    crt = !crt;
    buttons.aspect.setAttribute('aria-pressed', String(crt));
    const params = new URLSearchParams(location.search);
    if (crt) params.set('aspect', '4:3'); else params.delete('aspect');
    history.replaceState(null, '', '?' + queryText(params));
    layout();
  });
  control(el('zav-restart'), start);
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);

  // ---- loading: the module and the pattern files at once

  async function fetchFile(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error('cannot load ' + name + ': ' + response.status);
    return new Uint8Array(await response.arrayBuffer());
  }

  async function load() {
    const files = Promise.all(patternFiles.map(fetchFile));
    module = await createZav({ page, print: (t) => console.log(t), printErr: (t) => console.warn(t) });
    const contents = await files;
    module.FS.mkdir('/zav');
    patternFiles.forEach((name, i) => module.FS.writeFile('/zav/' + name, contents[i]));
    layoutRect = module._malloc(16);
    crt = new URLSearchParams(location.search).get('aspect') === '4:3';
    showProgramOptions();
    start();
  }

  load().catch((error) => {
    output.textContent = 'The saver could not be loaded: ' + error.message + '\n';
    setState('ended');
    ended.hidden = false;
    el('zav-restart').hidden = true;
  });
})();
