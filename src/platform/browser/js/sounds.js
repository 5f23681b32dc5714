// The page's sound: the build ships the game's clips as MP3 (Module.zimbleSounds lists them, see
// tools/site/sounds.py); before main() runs each is fetched, decoded by the browser at its own
// rate and written back as the 16-bit WAV the engine reads, where the desktop keeps its WAV files.
Module.zimbleSoundFiles = (function () {
  const folder = '/assets/audio';
  // LAME's encoder delay plus the MP3 decoder's: where the sound starts in a decoding that kept them.
  const codecDelay = 576 + 529;

  // The clip's own frames out of a decoding: a browser that reads the encoder's gapless header
  // gives exactly those; one that does not gives the delay first and padding after, which in a
  // loop would be a gap every turn.
  function trimmed(decoded, frames) {
    const extra = decoded.length - frames;
    if (extra <= 0) {
      return 0;
    }
    return Math.min(codecDelay, extra);
  }

  function wav(decoded, clip) {
    const channels = clip.channels;
    const frames = clip.frames;
    const start = trimmed(decoded, frames);
    const bytes = new ArrayBuffer(44 + frames * channels * 2);
    const view = new DataView(bytes);
    const ascii = function (at, text) {
      for (let i = 0; i < text.length; ++i) {
        view.setUint8(at + i, text.charCodeAt(i));
      }
    };
    ascii(0, 'RIFF');
    view.setUint32(4, 36 + frames * channels * 2, true);
    ascii(8, 'WAVE');
    ascii(12, 'fmt ');
    view.setUint32(16, 16, true);
    view.setUint16(20, 1, true);
    view.setUint16(22, channels, true);
    view.setUint32(24, clip.rate, true);
    view.setUint32(28, clip.rate * channels * 2, true);
    view.setUint16(32, channels * 2, true);
    view.setUint16(34, 16, true);
    ascii(36, 'data');
    view.setUint32(40, frames * channels * 2, true);
    const samples = new Int16Array(bytes, 44);
    for (let c = 0; c < channels; ++c) {
      const data = decoded.getChannelData(Math.min(c, decoded.numberOfChannels - 1));
      for (let i = 0; i < frames; ++i) {
        const index = start + i;
        const value = index < data.length ? data[index] : 0;
        samples[i * channels + c] = Math.max(-32768, Math.min(32767, Math.round(value * 32768)));
      }
    }
    return new Uint8Array(bytes);
  }

  function decode(clip, body) {
    const Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
    if (!Offline) {
      return Promise.reject(new Error('this browser decodes no sound'));
    }
    // The context's rate is the rate the browser decodes to: the clip's own.
    const context = new Offline(clip.channels, 1, clip.rate);
    return new Promise(function (resolve, reject) {
      // The callback form: older Safari has no promise here.
      context.decodeAudioData(body, resolve, function (error) {
        reject(error || new Error('undecodable'));
      });
    });
  }

  function load(clip) {
    return fetch('audio/' + clip.name + '.mp3').then(function (response) {
      if (!response.ok) {
        throw new Error('HTTP ' + response.status);
      }
      return response.arrayBuffer();
    }).then(function (body) {
      return decode(clip, body);
    }).then(function (decoded) {
      FS.writeFile(folder + '/' + clip.name + '.wav', wav(decoded, clip));
    }).catch(function (error) {
      // The game plays on without this clip (the engine logs each play of a missing clip).
      console.warn('Cannot load the sound ' + clip.name + ': ' + error);
    });
  }

  return {
    // For tests: a decoding as the WAV the engine reads.
    toWav: wav,
    // Resolves when every clip is in the file system (or failed, with a warning).
    load: function () {
      FS.mkdirTree(folder);
      return Promise.all((Module.zimbleSounds || []).map(load));
    },
  };
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  addRunDependency('zimble-sounds');
  Module.zimbleSoundFiles.load().then(function () {
    removeRunDependency('zimble-sounds');
  });
});
