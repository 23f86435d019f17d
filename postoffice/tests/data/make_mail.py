#!/usr/bin/python3
"""Writes the messages of the receipt tests with Python's email package.

Usage: make_mail.py FOLDER. Writes 01.eml ... into FOLDER, in the order the
tests put them on the server.
"""
import email.message
import email.policy
import email.utils
import os
import sys

PNG = bytes.fromhex('89504e470d0a1a0a0000000d4948445200000001000000010806000000'
                    '1f15c4890000000d49444154789c6360000002000154a24f5d0000000049454e44ae426082')


def base(sender, subject, n):
    m = email.message.EmailMessage(policy=email.policy.SMTP)
    m['From'] = sender
    m['To'] = 'me@example.net'
    m['Subject'] = subject
    m['Date'] = 'Tue, 1 Mar 2011 00:30:%02d +0100' % n
    m['Message-ID'] = '<m%02d@example.org>' % n
    return m


def messages():
    out = []
    m = base('Alice Archer <alice@example.org>', 'Alternative', 1)
    m.set_content('Plain words\n')
    m.add_alternative('<html><body><p>Plain words</p></body></html>', subtype='html')
    out.append(m)

    m = base('Bob Baker <bob@example.org>', 'Related picture', 2)
    m.set_content('see the picture')
    m.add_alternative('<html><body><img src="cid:pic1@example.org"></body></html>', subtype='html')
    m.get_payload()[1].add_related(PNG, 'image', 'png', cid='<pic1@example.org>', filename='dot.png')
    out.append(m)

    m = base('Carol <carol@example.org>', 'Two files of one name', 3)
    m.set_content('three files')
    m.add_attachment(b'first notes\n', maintype='text', subtype='plain', filename='notes.txt')
    m.add_attachment(b'second notes\n', maintype='text', subtype='plain', filename='notes.txt')
    m.add_attachment(b'climbing\n', maintype='application', subtype='octet-stream', filename='../../evil.txt')
    out.append(m)

    m = base('Dora <dora@example.org>', 'Gr\u00fc\u00dfe aus K\u00f6ln', 4)
    m.set_content('non-ASCII names')
    m.add_attachment(b'%PDF-1.4 tiny\n', maintype='application', subtype='pdf',
                     filename=('utf-8', '', '\u00dcbersicht.pdf'))
    out.append(m)

    inner = base('Erin <erin@example.org>', 'Inner message', 50)
    inner.set_content('inside')
    m = base('Alice Archer <alice@example.org>', 'Forwarded report', 5)
    m.set_content('see inside')
    m.add_attachment(inner)
    out.append(m)

    m = base('Mail Delivery System <mailer-daemon@example.org>', 'Delivery Status Notification', 6)
    m.make_mixed()
    m.set_type('multipart/report')
    m.set_param('report-type', 'delivery-status')
    text = email.message.EmailMessage(policy=email.policy.SMTP)
    text.set_content('Your message could not be delivered.')
    status = email.message.Message(policy=email.policy.SMTP)
    status['Content-Type'] = 'message/delivery-status'
    per_message = email.message.Message(policy=email.policy.SMTP)
    per_message['Reporting-MTA'] = 'dns; example.org'
    per_recipient = email.message.Message(policy=email.policy.SMTP)
    per_recipient['Final-Recipient'] = 'rfc822; x@example.org'
    per_recipient['Action'] = 'failed'
    per_recipient['Status'] = '5.0.0'
    status.set_payload([per_message, per_recipient])
    m.attach(text)
    m.attach(status)
    out.append(m)
    return out


def main():
    folder = sys.argv[1]
    for i, m in enumerate(messages(), 1):
        with open(os.path.join(folder, '%02d.eml' % i), 'wb') as f:
            f.write(m.as_bytes(policy=email.policy.SMTP))


main()
