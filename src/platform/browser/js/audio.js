// The page side of WebAudioOutput. One buffer source per voice, through its own gain into the
// mix; the mix goes through an analyser to the speakers (the analyser lets a test hear the page).
// Browsers keep a fresh context suspended until a user gesture: the first touch, click or key
// resumes it. The context runs while the game is not paused and the page is shown: the page's own
// events suspend and resume it at once (a hidden page runs no frames to tell the game), and a
// context the browser suspends by itself (a phone call, another app's sound) is resumed.
Module.zimbleAudio = (function () {
  let context = null;
  let mix = null;
  let analyser = null;
  let paused = false;
  let hidden = typeof document !== 'undefined' && document.visibilityState === 'hidden';
  const buffers = [null];
  const voices = new Map();

  function wanted() {
    return !paused && !hidden;
  }

  function resume() {
    if (context && context.state !== 'running' && context.state !== 'closed' && wanted()) {
      context.resume().catch(function () {
        // Not allowed before a gesture: the next touch resumes it.
      });
    }
  }

  // The game's audio clock: wall time that stands still while the game is paused or the page
  // hidden. Not the context's clock, which stands still until the first gesture unlocks it.
  let pausedAt = -1;
  let pausedTotal = 0;
  function now() {
    const wall = performance.now() / 1000;
    return (pausedAt >= 0 ? pausedAt : wall) - pausedTotal;
  }

  // Brings the clock and the context in line with `paused` and `hidden`.
  function apply() {
    const wall = performance.now() / 1000;
    if (!wanted() && pausedAt < 0) {
      pausedAt = wall;
    } else if (wanted() && pausedAt >= 0) {
      pausedTotal += wall - pausedAt;
      pausedAt = -1;
    }
    if (!context) {
      return;
    }
    if (!wanted()) {
      if (context.state === 'running') {
        context.suspend();
      }
    } else if (navigator.userActivation === undefined || navigator.userActivation.hasBeenActive) {
      resume();
    }
  }

  function onVisibility() {
    const value = document.visibilityState === 'hidden';
    if (value !== hidden) {
      hidden = value;
      apply();
    }
  }

  // Seconds into the clip at pitch 1, from the playback rate's history since the last change.
  function position(voice) {
    const elapsed = voice.offset + (now() - voice.since) * voice.rate;
    const length = voice.source.buffer.duration;
    if (voice.source.loop) {
      return length > 0 ? elapsed % length : 0;
    }
    return Math.min(elapsed, length);
  }

  function rebase(voice) {
    voice.offset = position(voice);
    voice.since = now();
  }

  return {
    open: function () {
      const AudioContextType = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextType) {
        return;
      }
      context = new AudioContextType();
      mix = context.createGain();
      analyser = context.createAnalyser();
      analyser.fftSize = 2048;
      mix.connect(analyser);
      analyser.connect(context.destination);
      for (const type of ['pointerdown', 'touchend', 'mousedown', 'keydown']) {
        window.addEventListener(type, resume, { capture: true, passive: true });
      }
      context.addEventListener('statechange', resume);
      document.addEventListener('visibilitychange', onVisibility);
      window.addEventListener('pagehide', function () {
        hidden = true;
        apply();
      });
      window.addEventListener('pageshow', onVisibility);
    },
    buffer: function (samples, scale, frames, channels, rate) {
      if (!context) {
        return 0;
      }
      const buffer = context.createBuffer(channels, frames, rate);
      for (let c = 0; c < channels; ++c) {
        const out = buffer.getChannelData(c);
        for (let i = 0; i < frames; ++i) {
          out[i] = samples[i * channels + c] / scale;
        }
      }
      // A freed slot is taken again, so a game that swaps its clips does not grow the list.
      const free = buffers.indexOf(undefined, 1);
      if (free > 0) {
        buffers[free] = buffer;
        return free;
      }
      buffers.push(buffer);
      return buffers.length - 1;
    },
    // A voice still playing the buffer keeps its sound until it ends.
    free: function (buffer) {
      if (buffer > 0 && buffer < buffers.length) {
        buffers[buffer] = undefined;
      }
    },
    // Buffers the page holds, for tests.
    bufferCount: function () {
      return buffers.filter(function (buffer) {
        return !!buffer;
      }).length;
    },
    start: function (id, buffer, volume, pitch, loop) {
      if (!context || !buffers[buffer]) {
        return;
      }
      const source = context.createBufferSource();
      source.buffer = buffers[buffer];
      source.loop = !!loop;
      source.loopStart = 0;
      source.loopEnd = source.buffer.duration;
      const rate = Math.max(pitch, 0);
      source.playbackRate.value = rate;
      const gain = context.createGain();
      gain.gain.value = volume;
      source.connect(gain);
      gain.connect(mix);
      const voice = { source: source, gain: gain, rate: rate, offset: 0, since: now(), ended: false };
      source.onended = function () {
        voice.ended = true;
      };
      source.start();
      voices.set(id, voice);
    },
    stop: function (id) {
      const voice = voices.get(id);
      if (voice) {
        voice.ended = true;
        voice.source.onended = null;
        try {
          voice.source.stop();
        } catch (e) {
          // never started
        }
        voice.gain.disconnect();
        voices.delete(id);
      }
    },
    volume: function (id, volume) {
      const voice = voices.get(id);
      if (voice) {
        voice.gain.gain.value = volume;
      }
    },
    pitch: function (id, pitch) {
      const voice = voices.get(id);
      if (voice) {
        rebase(voice);
        voice.rate = Math.max(pitch, 0);
        voice.source.playbackRate.value = voice.rate;
      }
    },
    loop: function (id, loop) {
      const voice = voices.get(id);
      if (voice) {
        rebase(voice);
        voice.source.loop = !!loop;
      }
    },
    // A one-shot has ended once the clip's length has played, whether or not the context runs
    // (a silent, locked page still plays the game by the clock).
    playing: function (id) {
      const voice = voices.get(id);
      if (!voice || voice.ended) {
        return false;
      }
      return voice.source.loop || position(voice) < voice.source.buffer.duration;
    },
    position: function (id) {
      const voice = voices.get(id);
      return voice && !voice.ended ? position(voice) : 0;
    },
    reap: function () {
      // (No destructuring in loops: emscripten's minifier of this version mangles it.)
      const over = [];
      voices.forEach(function (voice, id) {
        if (voice.ended || (!voice.source.loop && position(voice) >= voice.source.buffer.duration)) {
          over.push(id);
        }
      });
      over.forEach(Module.zimbleAudio.stop);
    },
    pause: function (value) {
      if (!!value !== paused) {
        paused = !!value;
        apply();
      }
    },
    // The loudness of the mix right now (root mean square), for tests.
    level: function () {
      if (!analyser) {
        return 0;
      }
      const data = new Float32Array(analyser.fftSize);
      analyser.getFloatTimeDomainData(data);
      let sum = 0;
      for (const x of data) {
        sum += x * x;
      }
      return Math.sqrt(sum / data.length);
    },
    state: function () {
      return context ? context.state : 'none';
    },
    // The context itself, for tests (one suspends it as a phone's browser would).
    context: function () {
      return context;
    },
  };
})();
