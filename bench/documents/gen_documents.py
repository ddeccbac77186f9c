#!/usr/bin/python3
"""Writes the documents of the documents benchmark into the folder given as
the first argument (nothing when its stamp says they are there already):

  pdfs/     PDF_COUNT PDFs of one to three pages of Chinese and ASCII text
            (reportlab with the WenQuanYi Micro Hei font); every tenth holds
            the phrase, half of those in its last page.
  mixed/    Office Open XML (docx, xlsx, pptx), OpenDocument (odt) and
            archives (zip and tar.gz of text members in UTF-8 and GB18030,
            some holding a docx; 7z when bsdtar is there), about a tenth
            holding the phrase, some of it split across runs of formatting.
  hostile/  bomb.zip (one member of 2 GiB of zeros), nested-bomb.zip (that
            zip inside a zip, beside a small text) and corrupt.pdf (a PDF
            with its middle overwritten, and its end cut).
  apart/    the two bombs again (links), each in a folder of its own among
            small texts, so that two searching threads read them at once.

Run with Debian's /usr/bin/python3 (reportlab). The Office and OpenDocument
containers reuse the writers of the extractor's test fixtures.
"""
import importlib.util
import io
import os
import random
import shutil
import subprocess
import sys
import tarfile
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
STAMP_TEXT = "documents benchmark v2\n"

PHRASE = "ZelkNeedle"  # the phrase the benchmark looks for (ASCII: every peer can look for it)
PDF_COUNT = 200
MIXED_EACH = 30  # documents of each Office kind and archives of each kind

_spec = importlib.util.spec_from_file_location(
    "fixtures", os.path.join(REPO, "tests", "extract", "make_document_fixtures.py"))
fixtures = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(fixtures)

WORDS = ("文件 搜索 报告 年度 项目 数据 会议 记录 计划 预算 客户 合同 产品 市场 销售 技术 系统 "
         "report budget meeting project customer contract market sales system data plan review").split()


def sentence(rng, words=14):
    return " ".join(rng.choice(WORDS) for _ in range(words))


def paragraphs(rng, count, phrase_at=None):
    lines = [sentence(rng) for _ in range(count)]
    if phrase_at is not None:
        lines[phrase_at] = f"{sentence(rng, 4)} {PHRASE} {sentence(rng, 4)}"
    return lines


# ---------------------------------------------------------------- PDF

def write_pdfs(folder, rng):
    from reportlab.lib.pagesizes import A4
    from reportlab.pdfbase import pdfmetrics
    from reportlab.pdfbase.ttfonts import TTFont
    from reportlab.pdfgen import canvas

    pdfmetrics.registerFont(TTFont("WenQuanYi", fixtures.FONT_FILE, subfontIndex=0))
    os.makedirs(folder, exist_ok=True)
    for number in range(PDF_COUNT):
        pages = [paragraphs(rng, 40) for _ in range(1 + number % 3)]
        if number % 10 == 0:
            page = pages[-1] if number % 20 == 0 else pages[0]
            page[rng.randrange(len(page))] = f"第{number}号 {PHRASE} 文件"
        document = canvas.Canvas(os.path.join(folder, f"文档{number:03}.pdf"), pagesize=A4, invariant=1)
        for lines in pages:
            document.setFont("WenQuanYi", 10)
            y = 800
            for line in lines:
                document.drawString(40, y, line)
                y -= 19
            document.showPage()
        document.save()


# ---------------------------------------------------------------- Office, OpenDocument, archives

def docx(rng, lines, split=False):
    body = "".join(fixtures.word_paragraph(line) for line in lines)
    if split:  # the phrase in two runs of formatting: only a reader of paragraphs finds it
        body += fixtures.word_paragraph("前文 " + PHRASE[:4], PHRASE[4:] + " 后文")
    return zipfile_bytes(fixtures.docx_members(body))


def xlsx(rng, lines):
    rows = [[f'<c r="A{n}" t="inlineStr"><is><t>{line}</t></is></c>'] for n, line in enumerate(lines, 1)]
    return zipfile_bytes([("[Content_Types].xml", "<Types/>"), ("_rels/.rels", fixtures.RELS_SHEET),
                          ("xl/workbook.xml", f"<workbook {fixtures.SHEET_NS}/>"),
                          ("xl/worksheets/sheet1.xml", fixtures.sheet(rows))])


def pptx(rng, lines):
    slides = [(f"ppt/slides/slide{n + 1}.xml", fixtures.slide(*[[line] for line in lines[n::4]])) for n in range(4)]
    return zipfile_bytes([("[Content_Types].xml", "<Types/>"), ("_rels/.rels", fixtures.RELS_SLIDES),
                          ("ppt/presentation.xml", f"<p:presentation {fixtures.A}/>")] + slides)


def odt(rng, lines):
    body = "<office:text>" + "".join(f"<text:p>{line}</text:p>" for line in lines) + "</office:text>"
    members, first = fixtures.odf_members("application/vnd.oasis.opendocument.text", body)
    return zipfile_bytes(members, first)


def zipfile_bytes(members, first_stored=None):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        if first_stored:
            archive.writestr(zipfile.ZipInfo(first_stored[0]), first_stored[1], compress_type=zipfile.ZIP_STORED)
        for name, data in members:
            archive.writestr(name, data)
    return buffer.getvalue()


def text_members(rng, number, holds):
    """Text members of an archive: UTF-8 and GB18030 notes, one docx; the
    phrase in one of them when holds."""
    members = []
    for index in range(6):
        lines = paragraphs(rng, 60, phrase_at=30 if holds and index == number % 6 else None)
        text = "\n".join(lines) + "\n"
        encoding = "gb18030" if index % 2 else "utf-8"
        members.append((f"notes/笔记{index}.txt", text.encode(encoding)))
    members.append(("attached/附件.docx", docx(rng, paragraphs(rng, 40))))
    return members


def write_tar_gz(path, members):
    with tarfile.open(path, "w:gz") as archive:
        for name, data in members:
            info = tarfile.TarInfo(name)
            info.size = len(data)
            archive.addfile(info, io.BytesIO(data))


def write_7z(path, members, scratch):
    """bsdtar writes 7z from a folder; False when it is not there."""
    bsdtar = shutil.which("bsdtar")
    if bsdtar is None:
        return False
    shutil.rmtree(scratch, ignore_errors=True)
    for name, data in members:
        os.makedirs(os.path.join(scratch, os.path.dirname(name)), exist_ok=True)
        with open(os.path.join(scratch, name), "wb") as file:
            file.write(data)
    subprocess.run([bsdtar, "--format", "7zip", "-cf", path, "-C", scratch, "."], check=True)
    shutil.rmtree(scratch)
    return True


def write_mixed(folder, rng):
    os.makedirs(folder, exist_ok=True)
    makers = {"docx": docx, "xlsx": xlsx, "pptx": pptx, "odt": odt}
    for kind, make in makers.items():
        for number in range(MIXED_EACH):
            holds = number % 10 == 0
            lines = paragraphs(rng, 400, phrase_at=200 if holds and number % 20 == 0 else None)
            if kind == "docx" and holds and number % 20 != 0:
                data = docx(rng, lines, split=True)
            elif holds and number % 20 != 0:
                lines[300] = f"{sentence(rng, 3)} {PHRASE}"
                data = make(rng, lines)
            else:
                data = make(rng, lines)
            with open(os.path.join(folder, f"{kind}文件{number:02}.{kind}"), "wb") as file:
                file.write(data)
    sevens = 0
    for number in range(MIXED_EACH):
        holds = number % 10 == 0
        members = text_members(rng, number, holds)
        with open(os.path.join(folder, f"压缩包{number:02}.zip"), "wb") as file:
            file.write(zipfile_bytes(members))
        write_tar_gz(os.path.join(folder, f"归档{number:02}.tar.gz"), members)
        if number < MIXED_EACH // 3 and write_7z(os.path.join(folder, f"七号{number:02}.7z"), members,
                                                  os.path.join(folder, ".scratch")):
            sevens += 1
    return sevens


# ---------------------------------------------------------------- hostile

def write_zero_member_zip(path, member, size):
    """A zip of one deflated member of size zeros, written as a stream."""
    block = bytes(16 << 20)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, allowZip64=True, compresslevel=9) as archive:
        with archive.open(member, "w", force_zip64=True) as out:
            left = size
            while left > 0:
                out.write(block[:min(left, len(block))])
                left -= min(left, len(block))


def write_hostile(folder):
    os.makedirs(folder, exist_ok=True)
    bomb = os.path.join(folder, "bomb.zip")
    write_zero_member_zip(bomb, "zeros.txt", 2 << 30)
    with zipfile.ZipFile(os.path.join(folder, "nested-bomb.zip"), "w", zipfile.ZIP_STORED) as archive:
        archive.writestr("readme.txt", "这个压缩包里还有一个压缩包\n")
        archive.write(bomb, "inner/bomb.zip")
    # A real PDF, its middle overwritten and its end (the cross-reference table) cut.
    scratch = os.path.join(folder, ".whole.pdf")
    fixtures.write_pdf(scratch, fixtures.PDF_PAGES * 20)
    data = bytearray(open(scratch, "rb").read())
    os.remove(scratch)
    middle = len(data) // 3
    data[middle:middle + 4096] = bytes(random.Random(7).randrange(256) for _ in range(4096))
    with open(os.path.join(folder, "corrupt.pdf"), "wb") as file:
        file.write(bytes(data[: len(data) * 2 // 3]))
    for name in ("bomb.zip", "nested-bomb.zip"):
        apart = os.path.join(os.path.dirname(folder), "apart", name.split(".")[0])
        os.makedirs(apart)
        os.link(os.path.join(folder, name), os.path.join(apart, name))
        for number in range(40):
            with open(os.path.join(apart, f"note{number}.txt"), "w") as file:
                file.write("一段文字\n")


def main():
    out = sys.argv[1]
    stamp = os.path.join(out, "stamp")
    if os.path.exists(stamp) and open(stamp).read() == STAMP_TEXT:
        return
    shutil.rmtree(out, ignore_errors=True)
    rng = random.Random(25)
    print(f"generating the documents in {out} (once)", file=sys.stderr)
    write_pdfs(os.path.join(out, "pdfs"), rng)
    sevens = write_mixed(os.path.join(out, "mixed"), rng)
    if sevens == 0:
        print("bsdtar is missing (Debian package libarchive-tools): no 7z archives", file=sys.stderr)
    write_hostile(os.path.join(out, "hostile"))
    with open(stamp, "w") as file:
        file.write(STAMP_TEXT)


if __name__ == "__main__":
    main()
