#!/usr/bin/perl
# A print server that misbehaves, for the tests: listens on the local
# socket SOCKET and answers every request as MODE says, for at most a
# minute, then ends by itself.
#   trickle   an answer a byte every 50 ms, which takes half an hour
#             (SOCKET.answering is made when it begins)
#   close     reads the request and closes the connection without a word
#   html      a web page instead of an IPP answer
#   forbid    an IPP answer that refuses the request (client-error-forbidden)
#   silent    reads the request and never answers
# Usage: fake_server.pl MODE SOCKET
use strict;
use warnings;
use IO::Socket::UNIX;
use Time::HiRes qw(sleep time);

my ($mode, $path) = @ARGV;
die "usage: $0 MODE SOCKET\n" unless defined $path;
unlink $path;
my $server = IO::Socket::UNIX->new(Type => SOCK_STREAM, Local => $path, Listen => 16) or die "listen $path: $!\n";
$SIG{PIPE} = 'IGNORE';
my $end = time + 60;
$SIG{ALRM} = sub { exit 0 };
alarm 61;

# The request's header and body; the body's request id.
sub read_request {
  my ($c) = @_;
  my $head = '';
  while ($head !~ /\r\n\r\n/) {
    my $n = sysread($c, my $b, 1);
    return undef unless $n;
    $head .= $b;
  }
  my ($length) = $head =~ /Content-Length:\s*(\d+)/i;
  my $body = '';
  if (defined $length) {
    while (length $body < $length) {
      my $n = sysread($c, my $b, $length - length $body);
      return undef unless $n;
      $body .= $b;
    }
  }
  return length $body >= 8 ? unpack('N', substr($body, 4, 4)) : 1;
}

sub ipp_answer {
  my ($status, $id) = @_;
  my $attr = sub { my ($tag, $name, $value) = @_; pack('Cn', $tag, length $name) . $name . pack('n', length $value) . $value };
  return pack('CCnN', 2, 0, $status, $id) . "\x01" . $attr->(0x47, 'attributes-charset', 'utf-8') .
    $attr->(0x48, 'attributes-natural-language', 'en') . "\x03";
}

while (time < $end) {
  my $c = $server->accept or next;
  my $id = read_request($c);
  next unless defined $id;
  if ($mode eq 'trickle') {
    if (open(my $mark, '>', "$path.answering")) { close $mark }
    # An IPP answer whose first attribute's value is 30,000 bytes long.
    my $ipp = pack('CCnN', 2, 0, 0, $id) . "\x01" . pack('Cn', 0x41, 4) . 'name' . pack('n', 30000) . ('a' x 30000);
    my $answer = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " . length($ipp) . "\r\n\r\n$ipp";
    for my $byte (split //, $answer) {
      last if time >= $end;
      syswrite($c, $byte) or last;
      sleep 0.05;
    }
  } elsif ($mode eq 'html') {
    my $page = "<html><body>Not a print server</body></html>\n";
    syswrite($c, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " . length($page) . "\r\n\r\n$page");
    sleep 1;
  } elsif ($mode eq 'forbid') {
    my $ipp = ipp_answer(0x0401, $id);
    syswrite($c, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " . length($ipp) . "\r\n\r\n$ipp");
    sleep 1;
  } elsif ($mode eq 'silent') {
    sleep 1 while time < $end && sysread($c, my $b, 1);
  }
  close $c;
}
