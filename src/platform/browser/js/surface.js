// The page side of WebGlSurface: coloured, textured triangles through WebGL, blended source-alpha
// over; text set by a 2D canvas in the page's DejaVu Sans faces.
Module.zimbleSurface = (function () {
  let gl = null;
  let canvas = null;
  let program = null;
  let white = null;
  let vertexBuffer = null;
  let indexBuffer = null;
  let where = null;
  const textures = new Map();
  let nextTexture = 1;
  const textCanvas = document.createElement('canvas');
  const text2d = textCanvas.getContext('2d', { willReadFrequently: false });

  const vertexSource = `
    attribute vec2 position;
    attribute vec4 color;
    attribute vec2 uv;
    uniform vec2 outputSize;
    varying vec4 vColor;
    varying vec2 vUv;
    void main() {
      vColor = color;
      vUv = uv;
      gl_Position = vec4(position.x / outputSize.x * 2.0 - 1.0, 1.0 - position.y / outputSize.y * 2.0, 0.0, 1.0);
    }`;
  const fragmentSource = `
    precision mediump float;
    uniform sampler2D image;
    varying vec4 vColor;
    varying vec2 vUv;
    void main() { gl_FragColor = texture2D(image, vUv) * vColor; }`;

  function compile(type, source) {
    const shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
      throw new Error('shader: ' + gl.getShaderInfoLog(shader));
    }
    return shader;
  }

  function upload(pixels, width, height) {
    const texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    if (pixels instanceof HTMLCanvasElement) {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    } else {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    }
    return texture;
  }

  function font(pixelSize, bold, italic) {
    return (italic ? 'italic ' : '') + (bold ? 'bold ' : '') + pixelSize + 'px "DejaVu Sans"';
  }

  // Line height as the font renderer of the desktop gives it: ascent plus descent of the face,
  // once per face and size (a few of them). Leaves the 2D canvas set to that font.
  const faceMetrics = new Map();
  let currentFont = '';
  function metrics(pixelSize, bold, italic) {
    const name = font(pixelSize, bold, italic);
    if (currentFont !== name) {
      text2d.font = name;
      currentFont = name;
    }
    let known = faceMetrics.get(name);
    if (!known) {
      const m = text2d.measureText('Hg');
      const ascent = Math.ceil(m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : pixelSize * 0.93);
      const descent = Math.ceil(m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : pixelSize * 0.24);
      known = { ascent: ascent, height: ascent + descent };
      faceMetrics.set(name, known);
    }
    return known;
  }

  function wrap(text, width) {
    const lines = [];
    for (const paragraph of text.split('\n')) {
      let line = '';
      for (const word of paragraph.split(' ')) {
        const candidate = line === '' ? word : line + ' ' + word;
        if (line !== '' && text2d.measureText(candidate).width > width) {
          lines.push(line);
          line = word;
        } else {
          line = candidate;
        }
      }
      lines.push(line);
    }
    return lines;
  }

  return {
    open: function () {
      canvas = document.getElementById('canvas');
      // The drawing buffer need not be kept: a frame is drawn whole whenever it changed, and an
      // unchanged one is not drawn at all (the page keeps showing the last one).
      gl = canvas.getContext('webgl', { alpha: false, antialias: false, premultipliedAlpha: false,
                                        preserveDrawingBuffer: false });
      if (!gl) {
        Module.zimblePage.fail('This browser cannot draw the game (WebGL is off)');
        return false;
      }
      program = gl.createProgram();
      gl.attachShader(program, compile(gl.VERTEX_SHADER, vertexSource));
      gl.attachShader(program, compile(gl.FRAGMENT_SHADER, fragmentSource));
      gl.linkProgram(program);
      gl.useProgram(program);
      where = {
        position: gl.getAttribLocation(program, 'position'),
        color: gl.getAttribLocation(program, 'color'),
        uv: gl.getAttribLocation(program, 'uv'),
        output: gl.getUniformLocation(program, 'outputSize'),
      };
      vertexBuffer = gl.createBuffer();
      indexBuffer = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, vertexBuffer);
      gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indexBuffer);
      gl.enableVertexAttribArray(where.position);
      gl.enableVertexAttribArray(where.color);
      gl.enableVertexAttribArray(where.uv);
      gl.vertexAttribPointer(where.position, 2, gl.FLOAT, false, 20, 0);
      gl.vertexAttribPointer(where.color, 4, gl.UNSIGNED_BYTE, true, 20, 8);
      gl.vertexAttribPointer(where.uv, 2, gl.FLOAT, false, 20, 12);
      gl.enable(gl.BLEND);
      gl.blendFuncSeparate(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
      white = upload(new Uint8Array([255, 255, 255, 255]), 1, 1);
      return true;
    },
    size: function () {
      return [gl.drawingBufferWidth, gl.drawingBufferHeight];
    },
    texture: function (width, height, rgba) {
      const id = nextTexture++;
      textures.set(id, upload(rgba, width, height));
      return id;
    },
    free: function (id) {
      const texture = textures.get(id);
      if (texture) {
        gl.deleteTexture(texture);
        textures.delete(id);
      }
    },
    // A frame's drawing: every vertex and index in one upload each, then the commands, three ints
    // each: a clear (-1, 0xRRGGBB, 0) or a draw (texture, first index, index count).
    draw: function (vertices, indices, commands) {
      gl.viewport(0, 0, gl.drawingBufferWidth, gl.drawingBufferHeight);
      gl.uniform2f(where.output, gl.drawingBufferWidth, gl.drawingBufferHeight);
      gl.bufferData(gl.ARRAY_BUFFER, vertices, gl.STREAM_DRAW);
      gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, indices, gl.STREAM_DRAW);
      for (let i = 0; i < commands.length; i += 3) {
        if (commands[i] < 0) {
          const rgb = commands[i + 1];
          gl.clearColor(((rgb >> 16) & 255) / 255, ((rgb >> 8) & 255) / 255, (rgb & 255) / 255, 1);
          gl.clear(gl.COLOR_BUFFER_BIT);
        } else {
          gl.bindTexture(gl.TEXTURE_2D, textures.get(commands[i]) || white);
          gl.drawElements(gl.TRIANGLES, commands[i + 2], gl.UNSIGNED_SHORT, commands[i + 1] * 2);
        }
      }
    },
    measure: function (text, pixelSize, bold, italic) {
      const m = metrics(pixelSize, bold, italic);
      return [Math.ceil(text2d.measureText(text).width), m.height];
    },
    text: function (text, pixelSize, bold, italic, wrapWidth, align) {
      const m = metrics(pixelSize, bold, italic);
      const lines = wrapWidth > 0 ? wrap(text, wrapWidth) : [text];
      let width = 0;
      for (const line of lines) {
        width = Math.max(width, Math.ceil(text2d.measureText(line).width));
      }
      if (wrapWidth > 0) {
        width = Math.min(Math.max(width, 1), wrapWidth);
      }
      const height = m.height * lines.length;
      if (width <= 0 || height <= 0) {
        return { texture: 0, width: 0, height: 0 };
      }
      textCanvas.width = width;
      textCanvas.height = height;
      text2d.clearRect(0, 0, width, height);
      // Resizing the canvas reset its state.
      text2d.font = currentFont = font(pixelSize, bold, italic);
      text2d.fillStyle = '#fff';
      text2d.textBaseline = 'alphabetic';
      lines.forEach(function (line, i) {
        const lineWidth = text2d.measureText(line).width;
        const x = align === 0 ? 0 : align === 2 ? width - lineWidth : (width - lineWidth) / 2;
        text2d.fillText(line, x, i * m.height + m.ascent);
      });
      const id = nextTexture++;
      textures.set(id, upload(textCanvas, width, height));
      return { texture: id, width: width, height: height };
    },
  };
})();
