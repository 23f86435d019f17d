#!/usr/bin/python3
"""Writes the mail fixtures of the MIME tests with Python's email package.

Run with Debian's /usr/bin/python3 from this folder; the output is fixed
(boundaries, dates and message IDs are set), so running it again gives the
same files.
"""
import datetime
import email.message
import email.policy
import email.utils

POLICY = email.policy.SMTP  # CR LF line ends, as mail travels
DATE = email.utils.format_datetime(
    datetime.datetime(2011, 3, 1, 0, 30, 0, tzinfo=datetime.timezone(datetime.timedelta(hours=1))))
# The smallest valid PNG: one transparent pixel.
PNG = bytes.fromhex(
    '89504e470d0a1a0a0000000d4948445200000001000000010806000000'
    '1f15c4890000000d49444154789c6360000002000001e221bc330000000049454e44ae426082')


def new_message(subject, msg_id):
    msg = email.message.EmailMessage(policy=POLICY)
    msg['From'] = 'Jörg Müller <joerg@example.org>'
    msg['To'] = '"Doe, Jane" <jane@example.com>, bob@example.net'
    msg['Cc'] = 'Carol <carol@example.com>'
    msg['Subject'] = subject
    msg['Date'] = DATE
    msg['Message-ID'] = '<%s@example.org>' % msg_id
    return msg


def fix_boundaries(msg):
    n = 0
    for part in msg.walk():
        if part.is_multipart() and part.get_content_maintype() == 'multipart':
            n += 1
            part.set_boundary('==fixture-boundary-%d==' % n)


def write(name, msg):
    fix_boundaries(msg)
    with open(name, 'wb') as out:
        out.write(msg.as_bytes(policy=POLICY))


def alternative():
    msg = new_message('Plain and HTML', 'alternative')
    msg.set_content('Grüße aus Köln!\nZweite Zeile.\n', cte='quoted-printable')
    msg.add_alternative('<html><body><p>Grüße aus <b>Köln</b>!</p></body></html>\n',
                        subtype='html', cte='quoted-printable')
    write('alternative.eml', msg)


def related():
    msg = new_message('Picture inside', 'related')
    msg.set_content('See the logo.\n')
    msg.add_alternative('<html><body><img src="cid:logo@example.org"> The logo.</body></html>\n',
                        subtype='html')
    html = msg.get_payload()[1]
    html.add_related(PNG, maintype='image', subtype='png', cid='<logo@example.org>',
                     disposition='inline', filename='logo.png')
    msg.add_attachment(b'%PDF-1.4\n% not a real document\n', maintype='application',
                       subtype='pdf', filename='report.pdf')
    write('related.eml', msg)


def rfc2047_subject():
    msg = new_message('Überweisung für März – bitte prüfen', 'rfc2047')
    msg.replace_header('From', '"Müller, Jörg" <joerg@example.org>')
    msg['Reply-To'] = 'Sekretariat Köln <office@example.org>'
    msg.set_content('Der Betrag von 12,50 € ist überwiesen.\n', charset='iso-8859-15',
                    cte='quoted-printable')
    write('rfc2047_subject.eml', msg)


def rfc2231_filename():
    msg = new_message('A file with a long name', 'rfc2231')
    msg.set_content('The file is attached.\n')
    msg.add_attachment('Zeile eins\nZeile zwei\n'.encode('utf-8'), maintype='text',
                       subtype='plain',
                       filename='Jahresübersicht der Abteilungsergebnisse für das Geschäftsjahr 2011.txt')
    msg.add_attachment(bytes(range(256)), maintype='application', subtype='octet-stream',
                       filename='données binaires.bin')
    write('rfc2231_filename.eml', msg)


def attached_message():
    inner = new_message('The forwarded one', 'inner')
    inner.set_content('Inner text.\n')
    inner.add_attachment(b'inner attachment bytes', maintype='application',
                         subtype='octet-stream', filename='inner.dat')
    fix_boundaries(inner)
    msg = new_message('Fwd: The forwarded one', 'outer')
    msg.set_content('Forwarding the message below.\n')
    msg.add_attachment(inner)
    write('rfc822.eml', msg)


def delivery_status():
    msg = email.message.EmailMessage(policy=POLICY)
    msg['From'] = 'Mail Delivery System <MAILER-DAEMON@mx.example.org>'
    msg['To'] = 'joerg@example.org'
    msg['Subject'] = 'Undelivered Mail Returned to Sender'
    msg['Date'] = DATE
    msg['Message-ID'] = '<dsn@mx.example.org>'
    msg.make_mixed()
    msg.set_type('multipart/report')
    msg.set_param('report-type', 'delivery-status')
    text = email.message.EmailMessage(policy=POLICY)
    text.set_content('Your message could not be delivered to nobody@example.com.\n')
    msg.attach(text)
    status = email.message.Message(policy=POLICY)
    status['Content-Type'] = 'message/delivery-status'
    per_message = email.message.Message(policy=POLICY)
    per_message['Reporting-MTA'] = 'dns; mx.example.org'
    per_message['Arrival-Date'] = DATE
    per_recipient = email.message.Message(policy=POLICY)
    per_recipient['Final-Recipient'] = 'rfc822; nobody@example.com'
    per_recipient['Action'] = 'failed'
    per_recipient['Status'] = '5.1.1'
    per_recipient['Diagnostic-Code'] = 'smtp; 550 5.1.1 User unknown'
    status.set_payload([per_message, per_recipient])
    msg.attach(status)
    original = new_message('Lost message', 'lost')
    original.set_content('This did not arrive.\n')
    returned = email.message.EmailMessage(policy=POLICY)
    returned.set_content(original)
    msg.attach(returned)
    write('delivery_status.eml', msg)


def rtf_body():
    msg = new_message('Formatted', 'rtf')
    msg.set_content('Bold text.\n')
    msg.add_alternative(b'{\\rtf1\\ansi{\\b Bold} text.\\par}\r\n', maintype='text',
                        subtype='rtf', cte='base64')
    write('rtf_body.eml', msg)


def html_only():
    msg = new_message('Only HTML', 'html')
    msg.set_content('<html><body>Caf\u00e9 cr\u00e8me</body></html>\n', subtype='html',
                    charset='windows-1252', cte='8bit')
    write('html_only.eml', msg)


if __name__ == '__main__':
    alternative()
    related()
    rfc2047_subject()
    rfc2231_filename()
    attached_message()
    delivery_status()
    rtf_body()
    html_only()
