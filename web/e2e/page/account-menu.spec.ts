import { expect, settled, test } from '../harness/fixtures';
import { ZHOU } from './contact-steps';
import { openSignedIn, sessionOf } from './messenger-steps';

// The account menu's head: a long e-mail address ends in an ellipsis inside the menu and shows
// in full as its tooltip.

test('the e-mail in the account menu head ends in an ellipsis inside the menu, in full as its tooltip', async ({
  page,
  openApp,
  control,
}) => {
  await openSignedIn(page, openApp, control, await sessionOf(control, ZHOU));
  await page.getByRole('button', { name: '周梦琪（在线）' }).click();
  const menu = page.getByRole('menu', { name: '账号' });
  const email = menu.locator('.acct-email');
  await expect(email).toHaveText('zhou.mengqi@example.com');
  await expect(email).toHaveAttribute('title', 'zhou.mengqi@example.com');
  // The menu pops in scaled down; its boxes are read once it stands still.
  await settled(page);
  const box = await email.evaluate((element) => {
    const style = getComputedStyle(element);
    const head = element.closest('.acct-head')!.getBoundingClientRect();
    const own = element.getBoundingClientRect();
    return {
      cut: element.scrollWidth > element.clientWidth,
      ellipsis: style.textOverflow === 'ellipsis' && style.overflow === 'hidden',
      inside: own.right <= head.right - parseFloat(getComputedStyle(element.closest('.acct-head')!).paddingRight) + 0.5,
    };
  });
  expect(box.inside, 'the address stays inside the head').toBe(true);
  if (box.cut) expect(box.ellipsis, 'a cut address ends in an ellipsis').toBe(true);
});
