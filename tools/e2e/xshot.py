"""Screenshots of an X display through libX11 (no outside program): the root window's pixels
as RGB rows, regions of them compared, and PNG files written with zlib."""
import ctypes
import ctypes.util
import struct
import zlib

_ALL_PLANES = ctypes.c_ulong(0xFFFFFFFF)
_Z_PIXMAP = 2


class _Funcs(ctypes.Structure):
    _fields_ = [(name, ctypes.c_void_p) for name in
                ("create_image", "destroy_image", "get_pixel", "put_pixel", "sub_image",
                 "add_pixel")]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("f", _Funcs)]


class Image:
    """An RGB picture: width, height and 3 bytes a pixel, rows top to bottom."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def crop(self, x, y, w, h):
        x, y = max(0, x), max(0, y)
        w, h = min(w, self.width - x), min(h, self.height - y)
        rows = [self.rgb[3 * ((y + r) * self.width + x):3 * ((y + r) * self.width + x + w)]
                for r in range(h)]
        return Image(w, h, b"".join(rows))

    def save_png(self, path):
        raw = b"".join(b"\0" + self.rgb[3 * self.width * r:3 * self.width * (r + 1)]
                       for r in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 3)))
            f.write(chunk(b"IEND", b""))


class Display:
    def __init__(self, name):
        path = ctypes.util.find_library("X11") or "libX11.so.6"
        self._x = ctypes.CDLL(path)
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x.XDefaultRootWindow.restype = ctypes.c_ulong
        self._x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self._x.XGetImage.restype = ctypes.POINTER(_XImage)
        self._x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self._x.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self._x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self._x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._dpy = self._x.XOpenDisplay(name.encode())
        if not self._dpy:
            raise RuntimeError(f"cannot open display {name}")
        self.width = self._x.XDisplayWidth(self._dpy, 0)
        self.height = self._x.XDisplayHeight(self._dpy, 0)

    def open(self):
        return bool(self._dpy)

    def close(self):
        if self._dpy:
            self._x.XCloseDisplay(self._dpy)
            self._dpy = None

    def grab(self):
        """The whole screen as an Image."""
        root = self._x.XDefaultRootWindow(self._dpy)
        p = self._x.XGetImage(self._dpy, root, 0, 0, self.width, self.height, _ALL_PLANES,
                              _Z_PIXMAP)
        if not p:
            raise RuntimeError("XGetImage failed")
        img = p.contents
        try:
            if img.bits_per_pixel != 32:
                raise RuntimeError(f"{img.bits_per_pixel} bits a pixel: 24-bit screens only")
            stride = img.bytes_per_line
            data = ctypes.string_at(img.data, stride * img.height)
            rgb = bytearray(3 * img.width * img.height)
            for y in range(img.height):
                row = data[y * stride:y * stride + 4 * img.width]
                out = 3 * img.width * y
                # BGRX in memory (little-endian 24-bit visual) to RGB.
                rgb[out:out + 3 * img.width:3] = row[2::4]
                rgb[out + 1:out + 3 * img.width:3] = row[1::4]
                rgb[out + 2:out + 3 * img.width:3] = row[0::4]
            return Image(img.width, img.height, bytes(rgb))
        finally:
            destroy = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(_XImage))(img.f.destroy_image)
            destroy(p)
