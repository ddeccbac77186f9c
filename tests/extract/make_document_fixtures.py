#!/usr/bin/python3
"""Writes the document fixtures of extract_test into the folder given as the
first argument: small PDF, Office Open XML, OpenDocument and EPUB files with
known phrases, and damaged and hostile ones. PDFs need reportlab and the
WenQuanYi Micro Hei font; the containers are written by hand with zipfile."""

import io
import os
import sys
import zipfile

from reportlab.lib.pagesizes import A4
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas
from reportlab.lib.pdfencrypt import StandardEncryption

FONT_FILE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"

# The phrases every format carries (the test knows the same ones).
CHINESE = "文件搜索测试"
ASCII = "Quarterly Report"
SPLIT_CHINESE = ("分段", "短语")  # one phrase, two runs or spans
SPLIT_ASCII = ("spl", "it phrase")
END_OF_FIRST = "上一段末尾"  # last words of a paragraph ...
START_OF_NEXT = "下一段开头"  # ... and first words of the next: never one line
CELL_A, CELL_B = "单元格甲", "单元格乙"


def write_zip(path, members, first_stored=None):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        if first_stored:
            name, data = first_stored
            archive.writestr(zipfile.ZipInfo(name), data, compress_type=zipfile.ZIP_STORED)
        for name, data in members:
            archive.writestr(name, data)


def zip_bytes(members):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in members:
            archive.writestr(name, data)
    return buffer.getvalue()


# ---------------------------------------------------------------- Office Open XML

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'
RELS_WORD = """<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/word/document.xml"/>
</Relationships>"""


def word_paragraph(*runs):
    return "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>" + "".join(
        f'<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">{run}</w:t></w:r>' for run in runs) + "</w:p>"


def docx_members(body, rels=RELS_WORD):
    document = f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document {W}><w:body>{body}</w:body></w:document>'
    return [("[Content_Types].xml", "<Types/>"), ("_rels/.rels", rels), ("word/document.xml", document)]


def docx_body():
    return "".join([
        word_paragraph(CHINESE),
        word_paragraph(ASCII),
        word_paragraph("前文", SPLIT_CHINESE[0], SPLIT_CHINESE[1], "后文 ", SPLIT_ASCII[0], SPLIT_ASCII[1]),
        "<w:p><w:r><w:t>Tab</w:t><w:tab/><w:t>Stop</w:t><w:br/><w:t>换行之后</w:t></w:r></w:p>",
        "<w:p><w:del><w:r><w:delText>已删除的字</w:delText></w:r></w:del><w:r><w:t>保留的字</w:t></w:r></w:p>",
        # A text box: written twice, the second copy for older readers.
        "<w:p><w:r><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
        "<mc:Choice Requires=\"wps\"><w:txbxContent><w:p><w:r><w:t>文本框内容</w:t></w:r></w:p></w:txbxContent></mc:Choice>"
        "<mc:Fallback><w:txbxContent><w:p><w:r><w:t>文本框内容</w:t></w:r></w:p></w:txbxContent></mc:Fallback>"
        "</mc:AlternateContent></w:r></w:p>",
        word_paragraph("第一段：", END_OF_FIRST),
        word_paragraph(START_OF_NEXT, "：第二段"),
        f"<w:tbl><w:tr><w:tc><w:p><w:r><w:t>{CELL_A}</w:t></w:r></w:p></w:tc>"
        f"<w:tc><w:p><w:r><w:t>{CELL_B}</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
    ])


SHEET_NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
RELS_SHEET = RELS_WORD.replace("/word/document.xml", "xl/workbook.xml")


def sheet(rows):
    cells = ""
    for number, row in enumerate(rows, 1):
        cells += f'<row r="{number}">' + "".join(row) + "</row>"
    return f'<?xml version="1.0" encoding="UTF-8"?>\n<worksheet {SHEET_NS}><sheetData>{cells}</sheetData></worksheet>'


def xlsx_members():
    shared = (f'<?xml version="1.0" encoding="UTF-8"?>\n<sst {SHEET_NS} count="4" uniqueCount="4">'
              f"<si><t>{CHINESE}</t></si>"
              f'<si><r><t>{SPLIT_CHINESE[0]}</t></r><r><rPr><b/></rPr><t>{SPLIT_CHINESE[1]}</t></r>'
              "<rPh sb=\"0\" eb=\"1\"><t>ふりがな</t></rPh></si>"
              f"<si><t>{END_OF_FIRST}</t></si>"
              f"<si><t>{CELL_A}</t></si></sst>")
    first = sheet([
        ['<c r="A1" t="s"><v>0</v></c>', f'<c r="B1" t="inlineStr"><is><t>{ASCII}</t></is></c>'],
        ['<c r="A2" t="s"><v>1</v></c>', '<c r="B2"><v>4242</v></c>', '<c r="C2" t="s"><v>99</v></c>'],
        ['<c r="A3" t="s"><v>2</v></c>', f'<c r="B3" t="inlineStr"><is><t>{START_OF_NEXT}</t></is></c>'],
        ['<c r="A4" t="s"><v>3</v></c>', f'<c r="B4" t="str"><f>X</f><v>{CELL_B}</v></c>'],
        [f'<c r="A5" t="inlineStr"><is><r><t>{SPLIT_ASCII[0]}</t></r><r><t>{SPLIT_ASCII[1]}</t></r></is></c>'],
    ])
    return [("[Content_Types].xml", "<Types/>"), ("_rels/.rels", RELS_SHEET),
            ("xl/workbook.xml", f"<workbook {SHEET_NS}/>"), ("xl/sharedStrings.xml", shared),
            # Stored out of order: sheets are read by number.
            ("xl/worksheets/sheet10.xml", sheet([['<c r="A1" t="inlineStr"><is><t>第十张表</t></is></c>']])),
            ("xl/worksheets/sheet2.xml", sheet([['<c r="A1" t="inlineStr"><is><t>第二张表</t></is></c>']])),
            ("xl/worksheets/sheet1.xml", first)]


A = 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"'
RELS_SLIDES = RELS_WORD.replace("/word/document.xml", "ppt/presentation.xml")


def slide(*paragraphs):
    body = "".join("<a:p>" + "".join(f"<a:r><a:rPr lang=\"zh-CN\"/><a:t>{run}</a:t></a:r>" for run in runs) +
                   "<a:endParaRPr/></a:p>" for runs in paragraphs)
    return (f'<?xml version="1.0" encoding="UTF-8"?>\n<p:sld {A}><p:cSld><p:spTree><p:sp><p:txBody>{body}'
            "</p:txBody></p:sp></p:spTree></p:cSld></p:sld>")


def pptx_members():
    return [("[Content_Types].xml", "<Types/>"), ("_rels/.rels", RELS_SLIDES),
            ("ppt/presentation.xml", f"<p:presentation {A}/>"),
            ("ppt/slides/slide10.xml", slide(["第十张幻灯片"])),
            ("ppt/slides/slide2.xml", slide([START_OF_NEXT, "第二张幻灯片"], [CELL_A], [CELL_B])),
            ("ppt/slides/slide1.xml", slide([CHINESE], [ASCII], SPLIT_CHINESE, SPLIT_ASCII, ["第一张幻灯片", END_OF_FIRST]))]


# ---------------------------------------------------------------- OpenDocument

ODF_NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
          'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
          'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
          'xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"')


def odf_members(mimetype, body):
    content = (f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content {ODF_NS}>'
               "<office:automatic-styles><style>样式名</style></office:automatic-styles>"
               f"<office:body>{body}</office:body></office:document-content>")
    return [("META-INF/manifest.xml", "<manifest/>"), ("content.xml", content)], ("mimetype", mimetype)


def odt_body():
    return ("<office:text>\n"
            f"  <text:h>{CHINESE}</text:h>\n"
            f"  <text:p>{ASCII}</text:p>\n"
            f'  <text:p>前文<text:span text:style-name="T1">{SPLIT_CHINESE[0]}</text:span>{SPLIT_CHINESE[1]}后文 '
            f"{SPLIT_ASCII[0]}<text:span>{SPLIT_ASCII[1]}</text:span></text:p>\n"
            "  <text:p>Tab<text:tab/>Stop two<text:s text:c=\"2\"/>spaces<text:line-break/>换行之后</text:p>\n"
            "  <text:p>Many\n     spaces  collapse<text:s text:c=\"99999999999\"/>end</text:p>\n"
            f"  <text:p>第一段：{END_OF_FIRST}</text:p><text:p>{START_OF_NEXT}：第二段</text:p>\n"
            "  <text:tracked-changes><text:changed-region><text:deletion><text:p>已删除的字</text:p>"
            "</text:deletion></text:changed-region></text:tracked-changes>\n"
            "  <text:p>正文<office:annotation><text:p>批注内容</text:p></office:annotation>保留</text:p>\n"
            f"  <table:table><table:table-row><table:table-cell><text:p>{CELL_A}</text:p></table:table-cell>"
            f"<table:table-cell><text:p>{CELL_B}</text:p></table:table-cell></table:table-row></table:table>\n"
            "</office:text>")


def ods_body():
    return ("<office:spreadsheet><table:table table:name=\"表一\">"
            f"<table:table-row><table:table-cell><text:p>{CHINESE}</text:p></table:table-cell>"
            f"<table:table-cell><text:p>{ASCII}</text:p></table:table-cell></table:table-row>"
            f"<table:table-row><table:table-cell><text:p>{SPLIT_CHINESE[0]}<text:span>{SPLIT_CHINESE[1]}</text:span>"
            f" {SPLIT_ASCII[0]}<text:span>{SPLIT_ASCII[1]}</text:span></text:p></table:table-cell>"
            # A repeated cell is read once, however large its count.
            "<table:table-cell table:number-columns-repeated=\"1000000000\"><text:p>重复</text:p></table:table-cell>"
            f"<table:table-cell><text:p>{END_OF_FIRST}</text:p></table:table-cell>"
            f"<table:table-cell><text:p>{START_OF_NEXT}</text:p></table:table-cell></table:table-row>"
            f"<table:table-row><table:table-cell><text:p>{CELL_A}</text:p></table:table-cell>"
            f"<table:table-cell><text:p>{CELL_B}</text:p></table:table-cell></table:table-row>"
            "</table:table></office:spreadsheet>")


def odp_body():
    def page(name, *paragraphs):
        return (f'<draw:page draw:name="{name}"><draw:frame><draw:text-box>' +
                "".join(f"<text:p>{p}</text:p>" for p in paragraphs) +
                "</draw:text-box></draw:frame><presentation:notes><draw:frame><draw:text-box>"
                "<text:p>演讲者备注</text:p></draw:text-box></draw:frame></presentation:notes></draw:page>")
    return ("<office:presentation>" +
            page("一", CHINESE, ASCII, f"{SPLIT_CHINESE[0]}<text:span>{SPLIT_CHINESE[1]}</text:span>",
                 f"{SPLIT_ASCII[0]}<text:span>{SPLIT_ASCII[1]}</text:span>", END_OF_FIRST) +
            page("二", START_OF_NEXT, CELL_A, CELL_B) + "</office:presentation>")


# ---------------------------------------------------------------- EPUB


def xhtml(title, body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<html xmlns="http://www.w3.org/1999/xhtml">'
            f"<head><title>{title}</title><style>p {{ color: red }}</style></head>"
            f"<body>{body}<script>var hidden = '脚本文字';</script></body></html>")


def epub_members():
    container = ('<?xml version="1.0"?>\n<container version="1.0" '
                 'xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles>'
                 '<rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/>'
                 "</rootfiles></container>")
    package = ('<?xml version="1.0" encoding="UTF-8"?>\n<package xmlns="http://www.idpf.org/2007/opf" version="3.0">'
               "<manifest>"
               '<item id="c2" href="text/chapter%202.xhtml" media-type="application/xhtml+xml"/>'
               '<item id="c1" href="./text/../text/chapter1.xhtml" media-type="application/xhtml+xml"/>'
               '<item id="css" href="style.css" media-type="text/css"/>'
               "</manifest><spine><itemref idref=\"c1\"/><itemref idref=\"c2\"/><itemref idref=\"missing\"/></spine>"
               "</package>")
    chapter1 = xhtml("书名不算正文", f"<h1>{CHINESE}</h1>\n<p>{ASCII}</p>\n"
                     f"<p>前文<span>{SPLIT_CHINESE[0]}</span><em>{SPLIT_CHINESE[1]}</em>后文 "
                     f"{SPLIT_ASCII[0]}<b>{SPLIT_ASCII[1]}</b></p>\n"
                     f"<p>第一段：\n    {END_OF_FIRST}</p><p>{START_OF_NEXT}：第二段</p>"
                     f"<p><ruby>汉<rt>hàn</rt>字</ruby>注音</p><p>不换行&nbsp;空格</p>")
    chapter2 = xhtml("第二章", f"<table><tr><td>{CELL_A}</td><td>{CELL_B}</td></tr></table><div>第二章正文<br/>下一行</div>")
    return ([("META-INF/container.xml", container), ("OEBPS/content.opf", package),
             ("OEBPS/text/chapter 2.xhtml", chapter2), ("OEBPS/text/chapter1.xhtml", chapter1),
             ("OEBPS/style.css", "p { margin: 0 }")], ("mimetype", "application/epub+zip"))


def chapters_epub_members(count):
    """A book of many chapters stored last first."""
    container = epub_members()[0][0]
    items = "".join(f'<item id="c{n}" href="c{n}.xhtml" media-type="application/xhtml+xml"/>' for n in range(count))
    spine = "".join(f'<itemref idref="c{n}"/>' for n in range(count))
    package = f'<package xmlns="http://www.idpf.org/2007/opf"><manifest>{items}</manifest><spine>{spine}</spine></package>'
    chapters = [(f"OEBPS/c{n}.xhtml", xhtml(f"{n}", f"<p>第{n}章的文字</p>")) for n in reversed(range(count))]
    return [container, ("OEBPS/content.opf", package)] + chapters


# ---------------------------------------------------------------- PDF


def write_pdf(path, pages, encrypt=None):
    """Pages of lines; a line that is a pair is drawn as two columns, left then
    right, so that the content stream has them side by side."""
    pdfmetrics.registerFont(TTFont("WenQuanYi", FONT_FILE, subfontIndex=0))
    document = canvas.Canvas(path, pagesize=A4, encrypt=encrypt, invariant=1)
    for lines in pages:
        y = 780
        document.setFont("WenQuanYi", 12)
        for line in lines:
            if isinstance(line, tuple):
                document.drawString(60, y, line[0])
                document.drawString(330, y, line[1])
            else:
                document.drawString(72, y, line)
            y -= 18
        document.showPage()
    document.save()


PDF_PAGES = [
    [CHINESE, ASCII, SPLIT_CHINESE[0] + SPLIT_CHINESE[1] + " " + SPLIT_ASCII[0] + SPLIT_ASCII[1], "第一页：" + END_OF_FIRST],
    [START_OF_NEXT + "：第二页", CELL_A, CELL_B],
    [(f"左栏的第{n}行文字比较长一些", f"右栏的第{n}行文字比较长一些") for n in "一二三四"],
]

# ---------------------------------------------------------------- hostile

BILLION_LAUGHS = ('<?xml version="1.0"?>\n<!DOCTYPE lolz [\n <!ENTITY lol "lol">\n' +
                  "".join(f' <!ENTITY lol{i} "{("&lol" + str(i - 1) + ";") * 10 if i > 1 else "&lol;" * 10}">\n'
                          for i in range(1, 10)) +
                  f"]>\n<w:document {W}><w:body><w:p><w:r><w:t>前&lol9;后</w:t></w:r></w:p>"
                  "<w:p><w:r><w:t>实体之后</w:t></w:r></w:p></w:body></w:document>")


def deep_document(depth):
    return (f'<?xml version="1.0"?>\n<w:document {W}><w:body>' + "<w:sdt>" * depth +
            "<w:p><w:r><w:t>深处的字</w:t></w:r></w:p>" + "</w:sdt>" * depth + "</w:body></w:document>")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def path(name):
        return os.path.join(out, name)

    header = f'<w:hdr {W}><w:p><w:r><w:t>页眉文字</w:t></w:r></w:p></w:hdr>'
    write_zip(path("report.docx"), [("word/header1.xml", header)] + docx_members(docx_body()))
    write_zip(path("report.xlsx"), xlsx_members())
    write_zip(path("report.pptx"), pptx_members())
    for name, mimetype, body in [("report.odt", "application/vnd.oasis.opendocument.text", odt_body()),
                                 ("report.ods", "application/vnd.oasis.opendocument.spreadsheet", ods_body()),
                                 ("report.odp", "application/vnd.oasis.opendocument.presentation", odp_body())]:
        members, first = odf_members(mimetype, body)
        write_zip(path(name), members, first)
    members, first = epub_members()
    write_zip(path("report.epub"), members, first)
    write_pdf(path("report.pdf"), PDF_PAGES)
    write_pdf(path("locked.pdf"), PDF_PAGES, StandardEncryption("user-secret", "owner-secret", strength=128))

    # Damaged and hostile.
    whole = open(path("report.docx"), "rb").read()
    open(path("truncated.docx"), "wb").write(whole[: len(whole) // 2])
    open(path("plain-text.docx"), "wb").write("这不是压缩包，只是文字。\n".encode())
    corrupt = bytearray(whole)
    start = whole.find(b"word/document.xml") + 40  # inside the compressed data of the body
    corrupt[start:start + 64] = bytes(64)
    open(path("corrupt.docx"), "wb").write(corrupt)
    write_zip(path("malformed.docx"), [("_rels/.rels", RELS_WORD),
                                       ("word/document.xml", f"<w:document {W}><w:body><w:p><w:t>未闭合")])
    write_zip(path("no-body.docx"), [("_rels/.rels", RELS_WORD)])
    write_zip(path("billion-laughs.docx"), [("_rels/.rels", RELS_WORD), ("word/document.xml", BILLION_LAUGHS)])
    write_zip(path("deep.docx"), [("_rels/.rels", RELS_WORD), ("word/document.xml", deep_document(200000))])
    write_zip(path("chapters.epub"), chapters_epub_members(300))
    write_zip(path("no-container.epub"), [("OEBPS/content.opf", "<package/>")])
    many = "".join(word_paragraph(f"第{i}段文字") for i in range(20000))
    write_zip(path("long.docx"), docx_members(many))
    # A zip bomb in miniature: 8 MiB of one character in an 8 KiB member.
    bomb = f"<w:document {W}><w:body><w:p><w:r><w:t>" + "a" * (8 << 20) + "</w:t></w:r></w:p></w:body></w:document>"
    write_zip(path("bomb.docx"), [("_rels/.rels", RELS_WORD), ("word/document.xml", bomb)])

    pdf = open(path("report.pdf"), "rb").read()
    open(path("truncated.pdf"), "wb").write(pdf[: len(pdf) // 2])
    open(path("header-only.pdf"), "wb").write(pdf[:200])
    open(path("garbage.pdf"), "wb").write(b"%PDF-1.4\n" + bytes(range(256)) * 40)

    open(path("stamp"), "w").write("ok\n")


if __name__ == "__main__":
    main()
